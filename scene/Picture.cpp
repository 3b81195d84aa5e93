#include "scene/Picture.h"

#include <algorithm>
#include <cmath>

#include "jww/strutil.h"

namespace scene {
namespace {

// The sizes a surface draws the picture with; the rules that use them are the same for all.
struct TStyle {
  double minLine;                          // the thinnest line
  double minDashCycle;                     // a dash pattern shorter than this shows as a solid line
  double discMin;                          // a kept real point's smallest disc
  double crossMin, crossExtra, crossLine;  // a kept temporary point's cross: half its arm
  double realRing, temporaryRing, ringLine;  // the sweep's rings
  double ringAlpha;
  double paperEdge;
  bool pane;  // a pane: what lies outside it is left out, what reaches far out is cut
};

// The page's marks are fractions of the paper, so that they read alike on A4 and on A0.
struct TPageMetrics {
  explicit TPageMetrics(const TScene& s)
      : hairline(s.paperWidth / 2000),
        mark(s.paperWidth / 220),
        legendFont(s.paperHeight / 42),
        legendHeight(legendFont * 4.2),
        margin(mark * 2) {}
  double hairline, mark, legendFont, legendHeight, margin;
};

TStyle PageStyle(const TScene& s) {
  const TPageMetrics m(s);
  // A temporary point's ring is the smaller, so that on the spot of a real one both show.
  return {m.hairline,    0,          m.hairline * 2, m.hairline * 3, 0,    m.hairline, m.mark,
          m.mark * 0.65, m.mark / 4, 0.25,           m.hairline * 2, false};
}

// Pixels, whatever the zoom; the rings and their line grow with the screen's density.
TStyle PaneStyle(double ui) {
  return {1, 2, 1.5, 1.5, 1, 1, 6 * ui, 4 * ui, 2 * ui, 64.0 / 255, 1, true};
}

struct TBox {
  double x0, y0, x1, y1;
  bool Sees(TPixel p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool Within(const TBox& c) const { return x0 >= c.x0 && y0 >= c.y0 && x1 <= c.x1 && y1 <= c.y1; }
  bool Meets(const TBox& c) const { return x0 <= c.x1 && y0 <= c.y1 && x1 >= c.x0 && y1 >= c.y0; }
  TBox Grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

TBox Bounds(const std::vector<TPixel>& pts) {
  TBox b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const auto& p : pts) {
    b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
    b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// Liang–Barsky: the part of segment a–b inside the box, if any.
bool ClipSegment(const TBox& c, TPixel& a, TPixel& b) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - c.x0, c.x1 - a.x, a.y - c.y0, c.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(q[i])) return false;
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (!(t0 <= t1)) return false;
  }
  const TPixel from = a;
  a = {from.x + t0 * dx, from.y + t0 * dy};
  b = {from.x + t1 * dx, from.y + t1 * dy};
  return true;
}

// Sutherland–Hodgman: a polygon cut to the box.
std::vector<TPixel> ClipPolygon(const TBox& c, std::vector<TPixel> pts) {
  auto cut = [&](auto inside, auto cross) {
    std::vector<TPixel> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      const TPixel& a = pts[(i + pts.size() - 1) % pts.size()];
      const TPixel& b = pts[i];
      if (inside(b)) {
        if (!inside(a)) out.push_back(cross(a, b));
        out.push_back(b);
      } else if (inside(a)) {
        out.push_back(cross(a, b));
      }
    }
    pts = std::move(out);
  };
  auto atX = [](double x) {
    return [x](TPixel a, TPixel b) {
      return TPixel{x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)};
    };
  };
  auto atY = [](double y) {
    return [y](TPixel a, TPixel b) {
      return TPixel{a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y};
    };
  };
  cut([&](TPixel p) { return p.x >= c.x0; }, atX(c.x0));
  cut([&](TPixel p) { return p.x <= c.x1; }, atX(c.x1));
  cut([&](TPixel p) { return p.y >= c.y0; }, atY(c.y0));
  cut([&](TPixel p) { return p.y <= c.y1; }, atY(c.y1));
  return pts;
}

size_t CodePoints(const std::string& s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string RemovedRole(const TMarker& m) {
  return std::string("removed ") + (m.temporary ? "temporary" : "real") +
         (m.inBlock ? " in-block" : "") + (m.hiddenLayer ? " hidden-layer" : "");
}

class TPainter {
 public:
  TPainter(const TView& v, const TStyle& st, TCanvas& c, TBox visible)
      : v_(v), st_(st), c_(c), visible_(visible), band_(visible.Grown(2000)) {}

  TPixel P(const TPt& p) const { return ToDevice(v_, p); }

  void Paper(const TScene& s) {
    if (!(s.paperWidth > 0 && s.paperHeight > 0)) return;
    TPixel a = P({-s.paperWidth / 2, s.paperHeight / 2});
    TPixel b = P({s.paperWidth / 2, -s.paperHeight / 2});
    if (st_.pane) {
      if (!TBox{a.x, a.y, b.x, b.y}.Meets(visible_)) return;
      // Edges far outside the pane are pulled in to the band, out of sight.
      a = {std::clamp(a.x, band_.x0, band_.x1), std::clamp(a.y, band_.y0, band_.y1)};
      b = {std::clamp(b.x, band_.x0, band_.x1), std::clamp(b.y, band_.y0, band_.y1)};
    }
    const std::vector<TPixel> rect{a, {b.x, a.y}, b, {a.x, b.y}};
    c_.Polygon(rect, s.background, "paper");
    c_.Polyline(rect, true, {kPaperEdgeColor, st_.paperEdge, {}}, "paper edge");
  }

  void Draw(const TPolyline& l) {
    if (l.pts.size() < 2) return;
    std::vector<TPixel> pts;
    pts.reserve(l.pts.size() + 1);
    for (const auto& p : l.pts) pts.push_back(P(p));
    TLine line{l.stroke.color, std::max(l.stroke.width * v_.scale, st_.minLine), {}};
    double cycle = 0;
    for (double d : l.stroke.dash) cycle += d * v_.scale;
    if (!l.stroke.dash.empty() && cycle >= st_.minDashCycle)
      for (double d : l.stroke.dash) line.dash.push_back(d * v_.scale);
    if (!st_.pane) return c_.Polyline(pts, l.closed, line, "");
    const TBox box = Bounds(pts);
    if (!box.Meets(visible_)) return;
    if (box.Within(band_)) return c_.Polyline(pts, l.closed, line, "");
    if (l.closed) pts.push_back(pts.front());
    for (size_t k = 1; k < pts.size(); ++k) {
      TPixel a = pts[k - 1], b = pts[k];
      if (ClipSegment(band_, a, b)) c_.Polyline({a, b}, false, line, "");
    }
  }

  void Draw(const TFill& f) {
    if (f.pts.size() < 3) return;
    std::vector<TPixel> pts;
    pts.reserve(f.pts.size());
    for (const auto& p : f.pts) pts.push_back(P(p));
    if (st_.pane) {
      const TBox box = Bounds(pts);
      if (!box.Meets(visible_)) return;
      if (!box.Within(band_)) pts = ClipPolygon(band_, std::move(pts));
      if (pts.size() < 3) return;
    }
    c_.Polygon(pts, f.color, "solid");
  }

  // A text is fitted to its stated base line; one without letters or height draws nothing,
  // and on a pane neither does one under a pixel or beyond any screen.
  void Draw(const TLabel& t) {
    const double size = t.sizeY * v_.scale;
    if (t.text.empty() || !(size > 0)) return;
    TText out{P(t.at), t.angle, size, t.length * v_.scale, t.text, t.font, t.color};
    if (st_.pane) {
      if (!(size >= 1) || size > 5000) return;
      // A line of text reaches no further than its stated length or a wide glyph a letter.
      const double reach = std::max(out.fitTo, size * 1.2 * (CodePoints(t.text) + 1));
      if (!visible_.Grown(reach).Sees(out.at)) return;
    }
    c_.Text(out, "");
  }

  // A kept point as Jw_cad shows it: a real one a disc, a temporary one a small cross.
  void Draw(const TMarker& m) {
    if (m.removed) return;  // ringed over everything afterwards
    const TPixel at = P(m.at);
    if (st_.pane && !visible_.Sees(at)) return;
    const double r = std::min(m.radius * v_.scale, 1000.0);
    if (m.temporary) {
      const double a = std::max(r, st_.crossMin) + st_.crossExtra;
      const TLine line{m.color, st_.crossLine, {}};
      c_.Polyline({{at.x - a, at.y}, {at.x + a, at.y}}, false, line, "point temporary");
      c_.Polyline({{at.x, at.y - a}, {at.x, at.y + a}}, false, line, "point temporary");
    } else {
      c_.Circle(at, std::max(r, st_.discMin), {m.color, 1, {}, 0}, "point real");
    }
  }

  // The removed points, real first, then temporary ones on top in the smaller ring.
  void Rings(const TScene& s) {
    for (const bool temporary : {false, true})
      for (const auto& item : s.items)
        if (const auto* m = std::get_if<TMarker>(&item);
            m && m->removed && m->temporary == temporary) {
          const TPixel at = P(m->at);
          if (st_.pane && !visible_.Sees(at)) continue;
          const TRgb c = temporary ? kRemovedTemporaryColor : kRemovedRealColor;
          c_.Circle(at, temporary ? st_.temporaryRing : st_.realRing,
                    {c, st_.ringAlpha, c, st_.ringLine}, RemovedRole(*m));
        }
  }

  void All(const TScene& s) {
    c_.Begin("drawing");
    for (const auto& item : s.items) std::visit([&](const auto& x) { Draw(x); }, item);
    c_.End();
    c_.Begin("sweep");
    Rings(s);
    c_.End();
  }

 private:
  TView v_;
  TStyle st_;
  TCanvas& c_;
  TBox visible_, band_;
};

std::string Count(int64_t n) {
  return std::to_string(n);
}

}  // namespace

TViewLoad LoadForView(const std::filesystem::path& file, const TSweepChoice& choice) {
  TViewLoad out;
  jww::TJwwData doc;
  if (!doc.FileCheck(file) || !doc.FileIn(file))
    out.failure = doc.LastError;
  else
    out.scene = BuildScene(doc, choice);
  return out;
}

TView FitView(const TScene& s, double width, double height) {
  TView v;
  v.originX = width / 2.0;
  v.originY = height / 2.0;
  if (s.paperWidth > 0 && s.paperHeight > 0 && width > 0 && height > 0)
    v.scale = 0.95 * std::min(width / s.paperWidth, height / s.paperHeight);
  return v;
}

TView ZoomAt(const TView& v, TPixel at, double factor) {
  const double next = std::clamp(v.scale * factor, 1e-4, 1e4);
  const double k = next / v.scale;
  return {next, at.x + (v.originX - at.x) * k, at.y + (v.originY - at.y) * k};
}

TView Pan(const TView& v, double dx, double dy) {
  return {v.scale, v.originX + dx, v.originY + dy};
}

TPixel ToDevice(const TView& v, const TPt& p) {
  return {v.originX + p.x * v.scale, v.originY - p.y * v.scale};
}

void PaintPane(const TScene& s, const TView& view, double width, double height, double ui,
               TCanvas& canvas) {
  canvas.Clip({0, 0}, {width, height});
  canvas.Polygon({{0, 0}, {width, 0}, {width, height}, {0, height}}, kDeskColor, "desk");
  TPainter p(view, PaneStyle(ui), canvas, TBox{-50.0, -50.0, width + 50.0, height + 50.0});
  p.Paper(s);
  p.All(s);
}

TPixel PageSize(const TScene& s) {
  const TPageMetrics m(s);
  return {s.paperWidth + 2 * m.margin, s.paperHeight + 2 * m.margin + m.legendHeight};
}

TPixel PageOrigin(const TScene& s) {
  const TPageMetrics m(s);
  return {-s.paperWidth / 2 - m.margin, -s.paperHeight / 2 - m.margin};
}

void PaintPage(const TScene& s, const std::string& title, const std::string& settings,
               TCanvas& canvas) {
  const TPageMetrics m(s);
  const TPixel o = PageOrigin(s), size = PageSize(s);
  canvas.Polygon({o, {o.x + size.x, o.y}, {o.x + size.x, o.y + size.y}, {o.x, o.y + size.y}},
                 kDeskColor, "desk");
  // Millimetres on the paper, the paper's centre at the origin.
  TPainter p(TView{}, PageStyle(s), canvas, TBox{o.x, o.y, o.x + size.x, o.y + size.y});
  p.Paper(s);
  p.All(s);

  // The key, under the paper: the title; each removed kind with its colour and count; the
  // rest.
  canvas.Begin("legend");
  const double f = m.legendFont, x0 = -s.paperWidth / 2,
               y0 = s.paperHeight / 2 + m.margin + f * 1.3;
  auto text = [&](double x, double y, const std::string& t) {
    canvas.Text({{x, y}, 0, f, 0, t, "", kInkColor}, "");
  };
  text(x0, y0, jww::StripCtrl(title));
  const double y1 = y0 + f * 1.6;
  double x = x0 + m.mark;
  for (const auto& [color, label, count] :
       {std::tuple{kRemovedTemporaryColor, "removed temporary points", s.removedTemporary},
        std::tuple{kRemovedRealColor, "removed real points", s.removedReal}}) {
    canvas.Circle({x, y1 - f * 0.35}, f * 0.4, {color, 0.25, color, f / 10}, "key");
    const std::string t = std::string(label) + ": " + Count(count);
    text(x + f, y1, t);
    // Where the painter cannot measure, a step wide enough for the longest count.
    const std::optional<double> advance = canvas.Advance(t, f);
    x += advance ? f * 2.5 + *advance : f * 17;
  }
  text(x, y1,
       "kept: " + Count(s.keptTemporary + s.keptReal) + " points (sweep " + settings + ")" +
           (s.truncated ? " (drawing cut short: too many block placements)" : ""));
  canvas.End();
}

std::string SettingsText(TSweepChoice choice) {
  using jww::TSweepPoints;
  const char* points = choice.points == TSweepPoints::Temporary ? "temporary"
                       : choice.points == TSweepPoints::All     ? "all"
                                                                : "none";
  return std::string("--points ") + points + " --scope " +
         (jww::SweepReachesTopLevel(choice) ? "all" : "blocks");
}

TNote SourceNote(const TScene& s) {
  TNote note;
  note.push_back({{"削除される点: 仮点 " + Count(s.removedTemporary) + "、実点 " +
                   Count(s.removedReal) + " ／ 残る点: " + Count(s.keptTemporary + s.keptReal)}});
  std::vector<TNoteRun> key = {
      {"●", kRemovedTemporaryColor}, {" 橙: 仮点　"}, {"●", kRemovedRealColor}, {" 赤: 実点"}};
  if (s.truncated) key.push_back({"　（ブロックの配置が多すぎるため途中まで）"});
  note.push_back(std::move(key));
  return note;
}

TNote UnreadableSourceNote(const std::string& path, const jww::TFailure& why) {
  TNote note{{{"図面を読めません: " + path}}};
  if (why) note.push_back({{why.Text(jww::TLanguage::Japanese)}});
  return note;
}

TNote MissingResultNote(bool exists, const jww::TFailure& why) {
  if (!exists) return {{{"変換後の図面がありません"}}};
  return {{{"変換後の図面を読めません: " + why.Text(jww::TLanguage::Japanese)}}};
}

}  // namespace scene
