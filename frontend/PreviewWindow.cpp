#include "frontend/PreviewWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "jww/JwwUnit.h"

namespace frontend {
namespace {

// The same marks as the command-line previews.
const QColor kRemovedTemporary(255, 140, 0);
const QColor kRemovedReal(220, 0, 40);

QColor Q(scene::TRgb c) {
  return QColor(c.r, c.g, c.b);
}

std::optional<scene::TScene> Load(const std::string& path, const scene::TSweepChoice& choice) {
  jww::TJwwData doc;
  if (path.empty() || !doc.FileCheck(path) || !doc.FileIn(path)) return std::nullopt;
  return scene::BuildScene(doc, choice);
}

QString Counts(const scene::TScene& s) {
  return QStringLiteral("削除される点: 仮点 %1、実点 %2 ／ 残る点: %3")
      .arg(s.removedTemporary)
      .arg(s.removedReal)
      .arg(s.keptTemporary + s.keptReal);
}

}  // namespace

TPreviewCanvas::TPreviewCanvas(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 150);
  setMouseTracking(false);
  setCursor(Qt::OpenHandCursor);
}

void TPreviewCanvas::SetScene(scene::TScene s) {
  scene_ = std::move(s);
  fitted_ = false;
  FitToPaper();
}

void TPreviewCanvas::FitToPaper() {
  if (width() <= 0 || height() <= 0 || scene_.paperWidth <= 0) return;
  scale_ = 0.95 * std::min(width() / scene_.paperWidth, height() / scene_.paperHeight);
  origin_ = QPointF(width() / 2.0, height() / 2.0);
  fitted_ = true;
  update();
}

void TPreviewCanvas::ZoomAt(QPointF at, double factor) {
  const double next = std::clamp(scale_ * factor, 1e-4, 1e4);
  origin_ = at + (origin_ - at) * (next / scale_);
  scale_ = next;
  update();
}

QPointF TPreviewCanvas::ToWidget(const scene::TPt& p) const {
  return {origin_.x() + p.x * scale_, origin_.y() - p.y * scale_};
}

void TPreviewCanvas::resizeEvent(QResizeEvent*) {
  if (!fitted_) FitToPaper();
}

void TPreviewCanvas::wheelEvent(QWheelEvent* e) {
  const double steps = e->angleDelta().y() / 120.0;
  if (steps != 0) ZoomAt(e->position(), std::pow(1.25, steps));
  e->accept();
}

void TPreviewCanvas::mousePressEvent(QMouseEvent* e) {
  dragFrom_ = e->position();
  setCursor(Qt::ClosedHandCursor);
}

void TPreviewCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & (Qt::LeftButton | Qt::MiddleButton))) return;
  origin_ += e->position() - dragFrom_;
  dragFrom_ = e->position();
  update();
}

void TPreviewCanvas::mouseDoubleClickEvent(QMouseEvent*) {
  setCursor(Qt::OpenHandCursor);
  FitToPaper();
}

void TPreviewCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(232, 232, 232));
  if (scene_.paperWidth <= 0) return;
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF paper(ToWidget({-scene_.paperWidth / 2, scene_.paperHeight / 2}),
                     ToWidget({scene_.paperWidth / 2, -scene_.paperHeight / 2}));
  p.fillRect(paper, Q(scene_.background));
  p.setPen(QPen(QColor(128, 128, 128), 1));
  p.drawRect(paper);

  const QRectF visible = QRectF(rect()).adjusted(-50, -50, 50, 50);
  for (const auto& item : scene_.items) {
    if (const auto* l = std::get_if<scene::TPolyline>(&item)) {
      if (l->pts.size() < 2) continue;
      QPolygonF poly;
      poly.reserve(static_cast<qsizetype>(l->pts.size()));
      for (const auto& pt : l->pts) poly << ToWidget(pt);
      // A horizontal or vertical line has an empty bounding box, which intersects nothing.
      if (!poly.boundingRect().adjusted(-1, -1, 1, 1).intersects(visible)) continue;
      const double w = std::max(1.0, l->stroke.width * scale_);
      QPen pen(Q(l->stroke.color), w);
      pen.setCapStyle(Qt::RoundCap);
      if (!l->stroke.dash.empty()) {
        // Qt measures dashes in pen widths.
        QList<qreal> dashes;
        for (double d : l->stroke.dash) dashes << std::max(0.01, d * scale_ / w);
        pen.setDashPattern(dashes);
      }
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      if (l->closed)
        p.drawPolygon(poly);
      else
        p.drawPolyline(poly);
    } else if (const auto* f = std::get_if<scene::TFill>(&item)) {
      QPolygonF poly;
      for (const auto& pt : f->pts) poly << ToWidget(pt);
      p.setPen(Qt::NoPen);
      p.setBrush(Q(f->color));
      p.drawPolygon(poly);
    } else if (const auto* t = std::get_if<scene::TLabel>(&item)) {
      const double px = t->sizeY * scale_;
      if (t->text.empty() || px < 1 || px > 5000) continue;
      const QPointF at = ToWidget(t->at);
      if (!visible.adjusted(-px * 40, -px * 40, px * 40, px * 40).contains(at)) continue;
      QFont font(QStringLiteral("IPAGothic"));
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
      const QString text = QString::fromStdString(t->text);
      p.save();
      p.translate(at);
      p.rotate(-t->angle);
      p.setFont(font);
      const double advance = QFontMetricsF(font).horizontalAdvance(text);
      if (t->length > 0 && advance > 0) p.scale(t->length * scale_ / advance, 1);
      p.setPen(Q(t->color));
      p.drawText(QPointF(0, 0), text);
      p.restore();
    } else if (const auto* m = std::get_if<scene::TMarker>(&item)) {
      if (m->removed) continue;
      const QPointF at = ToWidget(m->at);
      const double r = std::max(1.5, m->radius * scale_);
      if (m->temporary) {
        p.setPen(QPen(Q(m->color), 1));
        p.drawLine(at - QPointF(r + 1, 0), at + QPointF(r + 1, 0));
        p.drawLine(at - QPointF(0, r + 1), at + QPointF(0, r + 1));
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Q(m->color));
        p.drawEllipse(at, r, r);
      }
    }
  }
  // The sweep's marks, over everything; a fixed size on the screen whatever the zoom. Real
  // points first, temporary ones on top in a smaller ring, so that both show on one spot.
  for (const bool temporary : {false, true}) {
    for (const auto& item : scene_.items) {
      const auto* m = std::get_if<scene::TMarker>(&item);
      if (!m || !m->removed || m->temporary != temporary) continue;
      const QColor c = temporary ? kRemovedTemporary : kRemovedReal;
      QColor fill = c;
      fill.setAlpha(64);
      p.setPen(QPen(c, 2));
      p.setBrush(fill);
      const double r = temporary ? 4 : 6;
      p.drawEllipse(ToWidget(m->at), r, r);
    }
  }
}

TPreviewWindow::TPreviewWindow(const std::string& source, const std::string& result, int32_t rg1,
                               int32_t rg2, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(
      QStringLiteral("プレビュー - %1").arg(QFileInfo(QString::fromStdString(source)).fileName()));
  auto* row = new QHBoxLayout(this);
  auto column = [&](const QString& caption, TPreviewCanvas*& canvas, QLabel*& note) {
    auto* box = new QVBoxLayout;
    auto* title = new QLabel(caption, this);
    canvas = new TPreviewCanvas(this);
    note = new QLabel(this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);  // paths are shown as they are
    box->addWidget(title);
    box->addWidget(canvas, 1);
    box->addWidget(note);
    row->addLayout(box, 1);
  };
  QLabel *beforeNote, *afterNote;
  column(QStringLiteral("変換前（削除される点に印）"), Before, beforeNote);
  column(QStringLiteral("変換後"), After, afterNote);
  if (auto s = Load(source, {rg1, rg2})) {
    // The key's dots in the marks' own colours.
    beforeNote->setTextFormat(Qt::RichText);
    beforeNote->setText(Counts(*s).toHtmlEscaped() +
                        QStringLiteral("<br><span style=\"color:%1\">●</span> 橙: 仮点　"
                                       "<span style=\"color:%2\">●</span> 赤: 実点")
                            .arg(kRemovedTemporary.name(), kRemovedReal.name()));
    Before->SetScene(std::move(*s));
  } else {
    beforeNote->setText(QStringLiteral("図面を読めません: ") + QString::fromStdString(source));
  }
  if (auto s = Load(result, {})) {
    afterNote->setText(QString::fromStdString(result));
    After->SetScene(std::move(*s));
  } else {
    afterNote->setText(QStringLiteral("変換後の図面がありません"));
  }
  resize(1200, 560);
}

}  // namespace frontend
