#include "frontend/PreviewWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "scene/Picture.h"

namespace frontend {
namespace {

QColor Q(scene::TRgb c, double alpha = 1) {
  QColor q(c.r, c.g, c.b);
  q.setAlphaF(static_cast<float>(alpha));
  return q;
}

QPointF Q(scene::TPixel p) {
  return {p.x, p.y};
}

QPolygonF Q(const std::vector<scene::TPixel>& pts) {
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(pts.size()));
  for (const auto& p : pts) poly << Q(p);
  return poly;
}

// The picture's primitives with QPainter, in widget pixels.
class TQtCanvas final : public scene::TCanvas {
 public:
  explicit TQtCanvas(QPainter& p) : p_(p) {}

  void Polyline(const std::vector<scene::TPixel>& pts, bool closed, const scene::TLine& line,
                std::string_view) override {
    QPen pen(Q(line.color), line.width);
    pen.setCapStyle(Qt::RoundCap);
    if (!line.dash.empty()) {
      // Qt measures dashes in pen widths.
      QList<qreal> dashes;
      for (double d : line.dash) dashes << std::max(0.01, d / line.width);
      pen.setDashPattern(dashes);
    }
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    if (closed)
      p_.drawPolygon(Q(pts));
    else
      p_.drawPolyline(Q(pts));
  }

  void Polygon(const std::vector<scene::TPixel>& pts, scene::TRgb fill, std::string_view) override {
    p_.setPen(Qt::NoPen);
    p_.setBrush(Q(fill));
    p_.drawPolygon(Q(pts));
  }

  void Circle(scene::TPixel at, double r, const scene::TDisc& d, std::string_view) override {
    if (d.ringWidth > 0)
      p_.setPen(QPen(Q(d.ring), d.ringWidth));
    else
      p_.setPen(Qt::NoPen);
    p_.setBrush(Q(d.fill, d.fillAlpha));
    p_.drawEllipse(Q(at), r, r);
  }

  void Text(const scene::TText& t, std::string_view) override {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(t.size))));
    const QString text = QString::fromStdString(t.text);
    p_.save();
    p_.translate(Q(t.at));
    p_.rotate(-t.angle);
    p_.setFont(font);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (t.fitTo > 0 && advance > 0) p_.scale(t.fitTo / advance, 1);
    p_.setPen(Q(t.color));
    p_.drawText(QPointF(0, 0), text);
    p_.restore();
  }

  void Clip(scene::TPixel a, scene::TPixel b) override {
    p_.setClipRect(QRectF(Q(a), Q(b)).normalized());
  }

 private:
  QPainter& p_;
};

// A note as the label shows it: plain text where it is all in the ink, so that a path shows
// as it is; otherwise rich text with the coloured runs.
void ShowNote(QLabel* label, const scene::TNote& note) {
  bool plain = true;
  for (const auto& line : note)
    for (const auto& run : line) plain = plain && run.color == scene::kInkColor;
  QString text;
  for (const auto& line : note) {
    if (!text.isEmpty()) text += plain ? QStringLiteral("\n") : QStringLiteral("<br>");
    for (const auto& run : line) {
      const QString t = QString::fromStdString(run.text);
      if (plain)
        text += t;
      else if (run.color == scene::kInkColor)
        text += t.toHtmlEscaped();
      else
        text += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(Q(run.color).name(), t.toHtmlEscaped());
    }
  }
  label->setTextFormat(plain ? Qt::PlainText : Qt::RichText);
  label->setText(text);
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
  view_ = scene::FitView(scene_, width(), height());
  fitted_ = true;
  update();
}

void TPreviewCanvas::ZoomAt(QPointF at, double factor) {
  view_ = scene::ZoomAt(view_, {at.x(), at.y()}, factor);
  update();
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
  const QPointF by = e->position() - dragFrom_;
  view_ = scene::Pan(view_, by.x(), by.y());
  dragFrom_ = e->position();
  update();
}

void TPreviewCanvas::mouseDoubleClickEvent(QMouseEvent*) {
  setCursor(Qt::OpenHandCursor);
  FitToPaper();
}

void TPreviewCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  TQtCanvas canvas(p);
  // Qt scales for the screen's density itself.
  scene::PaintPane(scene_, view_, width(), height(), 1, canvas);
}

TPreviewWindow::TPreviewWindow(const std::string& source, const std::string& result,
                               scene::TSweepChoice choice, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(
      QStringLiteral("プレビュー - %1")
          .arg(QString::fromStdString(std::filesystem::path(source).filename().string())));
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
  scene::TViewLoad loaded = scene::LoadForView(source, choice);
  if (loaded.scene) {
    ShowNote(beforeNote, scene::SourceNote(*loaded.scene));
    Before->SetScene(std::move(*loaded.scene));
  } else {
    ShowNote(beforeNote, scene::UnreadableSourceNote(source, loaded.failure));
  }
  scene::TViewLoad written = result.empty() ? scene::TViewLoad{} : scene::LoadForView(result, {});
  if (written.scene) {
    ShowNote(afterNote, {{{result}}});
    After->SetScene(std::move(*written.scene));
  } else {
    std::error_code ec;
    ShowNote(afterNote,
             scene::MissingResultNote(!result.empty() && std::filesystem::exists(result, ec),
                                      written.failure));
  }
  resize(1200, 560);
}

}  // namespace frontend
