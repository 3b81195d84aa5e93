#include "frontend/win/Preview.h"

#include <windowsx.h>
// GDI+ needs the Windows headers first.
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <optional>

#include "jww/JwwUnit.h"
#include "jww/strutil.h"
#include "platform/win/wide.h"

namespace frontend::win {
namespace {

namespace gp = Gdiplus;

// The same marks as the command-line previews and the Linux window.
constexpr scene::TRgb kRemovedTemporary{255, 140, 0};
constexpr scene::TRgb kRemovedReal{220, 0, 40};
constexpr scene::TRgb kDesk{232, 232, 232};
constexpr scene::TRgb kPaperEdge{128, 128, 128};
// Pixels, whatever the zoom. A temporary point's ring is the smaller and drawn last, so
// that where a real and a temporary point coincide, both rings show.
constexpr double kRealMarkRadius = 6, kTemporaryMarkRadius = 4;

// GDI+ for the whole process: started on first use, shut down when the program ends.
class TGdiplus {
 public:
  TGdiplus() {
    gp::GdiplusStartupInput input;
    ok_ = gp::GdiplusStartup(&token_, &input, nullptr) == gp::Ok;
  }
  ~TGdiplus() {
    if (ok_) gp::GdiplusShutdown(token_);
  }
  TGdiplus(const TGdiplus&) = delete;
  TGdiplus& operator=(const TGdiplus&) = delete;
  bool Ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

bool StartGdiplus() {
  static TGdiplus gdiplus;
  return gdiplus.Ok();
}

gp::Color C(scene::TRgb c, BYTE alpha = 255) {
  return gp::Color(alpha, c.r, c.g, c.b);
}

// The families the texts fall back on when the drawing's font is not installed: the Japanese
// ones of Windows first, then those a Linux system (and so wine) usually has.
constexpr const wchar_t* kFallbackFonts[] = {L"MS Gothic", L"Yu Gothic",   L"Meiryo",
                                             L"IPAGothic", L"IPAexGothic", L"Noto Sans CJK JP"};
constexpr const wchar_t* kUiFonts[] = {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic",
                                       L"IPAPGothic",   L"IPAGothic", L"Tahoma"};

// Font families by name, looked up once per picture; a name that is not installed falls back.
class TFamilies {
 public:
  const gp::FontFamily* Get(const std::string& utf8) {
    auto it = byName_.find(utf8);
    if (it != byName_.end()) return it->second;
    const gp::FontFamily* f = Find(platform::win::Widen(utf8));
    if (!f) f = Fallback();
    byName_.emplace(utf8, f);
    return f;
  }
  const gp::FontFamily* Fallback() {
    if (!fallback_) {
      for (const wchar_t* name : kFallbackFonts)
        if ((fallback_ = Find(name))) break;
      if (!fallback_) fallback_ = gp::FontFamily::GenericSansSerif();
    }
    return fallback_;
  }
  const gp::FontFamily* Ui() {
    if (!ui_) {
      for (const wchar_t* name : kUiFonts)
        if ((ui_ = Find(name))) break;
      if (!ui_) ui_ = Fallback();
    }
    return ui_;
  }

 private:
  const gp::FontFamily* Find(const std::wstring& name) {
    if (name.empty()) return nullptr;
    auto f = std::make_unique<gp::FontFamily>(name.c_str());
    if (!f->IsAvailable() || f->GetLastStatus() != gp::Ok) return nullptr;
    owned_.push_back(std::move(f));
    return owned_.back().get();
  }
  std::map<std::string, const gp::FontFamily*> byName_;
  std::vector<std::unique_ptr<gp::FontFamily>> owned_;
  const gp::FontFamily* fallback_ = nullptr;
  const gp::FontFamily* ui_ = nullptr;
};

// GDI+ draws in single precision and slows down on coordinates far outside the pane, so
// what reaches far out at a high zoom is cut, in double precision, to a band around the pane
// first.
struct TClip {
  double x0, y0, x1, y1;
  // False for a point that is not a number.
  bool Sees(TPixel p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  TClip Grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

struct TBox {
  double x0, y0, x1, y1;
  bool Within(const TClip& c) const { return x0 >= c.x0 && y0 >= c.y0 && x1 <= c.x1 && y1 <= c.y1; }
  bool Meets(const TClip& c) const { return x0 <= c.x1 && y0 <= c.y1 && x1 >= c.x0 && y1 >= c.y0; }
};

TBox Bounds(const std::vector<TPixel>& pts) {
  TBox b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const auto& p : pts) {
    b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
    b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

gp::PointF F(TPixel p) {
  return gp::PointF(static_cast<gp::REAL>(p.x), static_cast<gp::REAL>(p.y));
}

std::vector<gp::PointF> F(const std::vector<TPixel>& pts) {
  std::vector<gp::PointF> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(F(p));
  return out;
}

// Liang–Barsky: the part of segment a–b inside the clip, if any.
bool ClipSegment(const TClip& c, TPixel& a, TPixel& b) {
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

// Sutherland–Hodgman: a polygon cut to the clip.
std::vector<TPixel> ClipPolygon(const TClip& c, std::vector<TPixel> pts) {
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

// A circle as a polygon fine enough to look round: some GDI+ implementations flatten small
// ellipses into visible corners.
std::vector<gp::PointF> Circle(TPixel at, double r) {
  const int n = std::clamp(static_cast<int>(r * 2) + 16, 16, 256);
  std::vector<gp::PointF> pts;
  pts.reserve(n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    pts.push_back(F({at.x + r * std::cos(a), at.y + r * std::sin(a)}));
  }
  return pts;
}

class TPainter {
 public:
  TPainter(gp::Graphics& g, const TView& v, int width, int height, double ui)
      : g_(g),
        v_(v),
        ui_(ui),
        visible_{-50.0, -50.0, width + 50.0, height + 50.0},
        band_(visible_.Grown(2000)) {}

  TPixel P(const scene::TPt& p) const { return ToPane(v_, p); }

  void Paper(const scene::TScene& s) {
    g_.Clear(C(kDesk));
    if (!(s.paperWidth > 0 && s.paperHeight > 0)) return;
    TPixel a = P({-s.paperWidth / 2, s.paperHeight / 2});
    TPixel b = P({s.paperWidth / 2, -s.paperHeight / 2});
    if (!TBox{a.x, a.y, b.x, b.y}.Meets(visible_)) return;
    // The paper's edges far outside the pane are pulled in to the band, out of sight.
    a = {std::clamp(a.x, band_.x0, band_.x1), std::clamp(a.y, band_.y0, band_.y1)};
    b = {std::clamp(b.x, band_.x0, band_.x1), std::clamp(b.y, band_.y0, band_.y1)};
    const auto x = static_cast<gp::REAL>(a.x), y = static_cast<gp::REAL>(a.y);
    const auto w = static_cast<gp::REAL>(b.x - a.x), h = static_cast<gp::REAL>(b.y - a.y);
    gp::SolidBrush paper(C(s.background));
    g_.FillRectangle(&paper, x, y, w, h);
    gp::Pen edge(C(kPaperEdge), 1);
    g_.DrawRectangle(&edge, x, y, w, h);
  }

  void Draw(const scene::TPolyline& l) {
    if (l.pts.size() < 2) return;
    std::vector<TPixel> pts;
    pts.reserve(l.pts.size() + 1);
    for (const auto& p : l.pts) pts.push_back(P(p));
    const TBox box = Bounds(pts);
    if (!box.Meets(visible_)) return;
    const double w = std::max(1.0, l.stroke.width * v_.scale);
    gp::Pen pen(C(l.stroke.color), static_cast<gp::REAL>(w));
    pen.SetLineCap(gp::LineCapRound, gp::LineCapRound, gp::DashCapRound);
    pen.SetLineJoin(gp::LineJoinRound);
    double period = 0;
    for (double d : l.stroke.dash) period += d * v_.scale;
    // A pattern finer than a pixel or two cannot be seen; it is drawn solid.
    if (period >= 2) {
      // GDI+ measures dashes in pen widths.
      std::vector<gp::REAL> dashes;
      for (double d : l.stroke.dash)
        dashes.push_back(static_cast<gp::REAL>(std::max(0.01, d * v_.scale / w)));
      pen.SetDashPattern(dashes.data(), static_cast<INT>(dashes.size()));
    }
    if (box.Within(band_)) {
      const std::vector<gp::PointF> f = F(pts);
      if (l.closed)
        g_.DrawPolygon(&pen, f.data(), static_cast<INT>(f.size()));
      else
        g_.DrawLines(&pen, f.data(), static_cast<INT>(f.size()));
      return;
    }
    if (l.closed) pts.push_back(pts.front());
    for (size_t k = 1; k < pts.size(); ++k) {
      TPixel a = pts[k - 1], b = pts[k];
      if (ClipSegment(band_, a, b)) g_.DrawLine(&pen, F(a), F(b));
    }
  }

  void Draw(const scene::TFill& f) {
    if (f.pts.size() < 3) return;
    std::vector<TPixel> pts;
    pts.reserve(f.pts.size());
    for (const auto& p : f.pts) pts.push_back(P(p));
    const TBox box = Bounds(pts);
    if (!box.Meets(visible_)) return;
    if (!box.Within(band_)) pts = ClipPolygon(band_, std::move(pts));
    if (pts.size() < 3) return;
    gp::SolidBrush brush(C(f.color));
    const std::vector<gp::PointF> poly = F(pts);
    g_.FillPolygon(&brush, poly.data(), static_cast<INT>(poly.size()));
  }

  void Draw(const scene::TLabel& t) {
    const double px = t.sizeY * v_.scale;
    if (t.text.empty() || !(px >= 1) || px > 5000) return;
    const std::wstring text = platform::win::Widen(jww::StripCtrl(t.text));
    if (text.empty()) return;
    const TPixel at = P(t.at);
    // A line of text reaches no further than its stated length or a wide glyph per character.
    const double reach = std::max(t.length * v_.scale, px * 1.2 * (text.size() + 1));
    if (!visible_.Grown(reach).Sees(at)) return;
    const gp::FontFamily* family = families_.Get(t.font);
    gp::Font font(family, static_cast<gp::REAL>(px), gp::FontStyleRegular, gp::UnitPixel);
    if (font.GetLastStatus() != gp::Ok) return;
    const gp::StringFormat& format = Typographic();
    gp::RectF box;
    g_.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, gp::PointF(0, 0), &format,
                     &box);
    const UINT16 em = family->GetEmHeight(gp::FontStyleRegular);
    const double ascent = em ? px * family->GetCellAscent(gp::FontStyleRegular) / em : px * 0.88;
    const gp::GraphicsState saved = g_.Save();
    g_.TranslateTransform(static_cast<gp::REAL>(at.x), static_cast<gp::REAL>(at.y));
    g_.RotateTransform(static_cast<gp::REAL>(-t.angle));
    if (t.length > 0 && box.Width > 0)
      g_.ScaleTransform(static_cast<gp::REAL>(t.length * v_.scale / box.Width), 1);
    gp::SolidBrush brush(C(t.color));
    g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &font,
                  gp::PointF(0, static_cast<gp::REAL>(-ascent)), &format, &brush);
    g_.Restore(saved);
  }

  void Draw(const scene::TMarker& m) {
    if (m.removed) return;  // marked over everything afterwards
    const TPixel at = P(m.at);
    if (!visible_.Sees(at)) return;
    const double r = std::max(1.5, std::min(m.radius * v_.scale, 1000.0));
    if (m.temporary) {
      // A temporary point as Jw_cad shows it: a small cross.
      gp::Pen pen(C(m.color), 1);
      g_.DrawLine(&pen, F({at.x - r - 1, at.y}), F({at.x + r + 1, at.y}));
      g_.DrawLine(&pen, F({at.x, at.y - r - 1}), F({at.x, at.y + r + 1}));
    } else {
      gp::SolidBrush brush(C(m.color));
      const auto circle = Circle(at, r);
      g_.FillPolygon(&brush, circle.data(), static_cast<INT>(circle.size()));
    }
  }

  // The sweep's mark on a removed point: a ring of fixed size on the screen, over everything.
  void Removed(const scene::TMarker& m) {
    const TPixel at = P(m.at);
    if (!visible_.Sees(at)) return;
    const scene::TRgb c = m.temporary ? kRemovedTemporary : kRemovedReal;
    const double r = (m.temporary ? kTemporaryMarkRadius : kRealMarkRadius) * ui_;
    gp::SolidBrush fill(C(c, 64));
    gp::Pen ring(C(c), static_cast<gp::REAL>(2 * ui_));
    const auto circle = Circle(at, r);
    g_.FillPolygon(&fill, circle.data(), static_cast<INT>(circle.size()));
    g_.DrawPolygon(&ring, circle.data(), static_cast<INT>(circle.size()));
  }

 private:
  const gp::StringFormat& Typographic() {
    if (!format_) {
      format_ = std::unique_ptr<gp::StringFormat>(gp::StringFormat::GenericTypographic()->Clone());
      format_->SetFormatFlags(format_->GetFormatFlags() |
                              gp::StringFormatFlagsMeasureTrailingSpaces |
                              gp::StringFormatFlagsNoWrap | gp::StringFormatFlagsNoClip);
    }
    return *format_;
  }

  gp::Graphics& g_;
  TView v_;
  double ui_;  // pixels per pixel of a 96-dpi screen, for the sweep's marks
  TClip visible_, band_;
  TFamilies families_;
  std::unique_ptr<gp::StringFormat> format_;
};

void DrawScene(gp::Graphics& g, const scene::TScene& s, const TView& v, int width, int height,
               double ui) {
  g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
  g.SetPixelOffsetMode(gp::PixelOffsetModeHalf);
  g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
  TPainter p(g, v, width, height, ui);
  p.Paper(s);
  for (const auto& item : s.items) std::visit([&](const auto& x) { p.Draw(x); }, item);
  for (bool temporary : {false, true})
    for (const auto& item : s.items)
      if (const auto* m = std::get_if<scene::TMarker>(&item);
          m && m->removed && m->temporary == temporary)
        p.Removed(*m);
}

// ---- The window -------------------------------------------------------------------------

constexpr wchar_t kWindowClass[] = L"DotsweepPreview";
constexpr wchar_t kPaneClass[] = L"DotsweepPreviewPane";
// Sizes on a 96-dpi screen; a window on a denser one scales them.
constexpr int kGap = 8, kCaption = 24, kUiFont = 13, kNoteLine = kUiFont + 6;

struct TNoteRun {
  std::wstring text;
  scene::TRgb color{32, 32, 32};
};

struct TPane {
  HWND hwnd = nullptr;
  std::optional<scene::TScene> scene;
  TView view;
  bool fitted = false;  // the view is the fitted one: a resize fits again
  int width = 0, height = 0;
  double ui = 1;
  bool dragging = false;
  POINT dragFrom{};
  std::wstring caption;
  std::vector<std::vector<TNoteRun>> note;  // lines of coloured runs
};

struct TWindow {
  HWND hwnd = nullptr;
  std::vector<std::unique_ptr<TPane>> panes;
  double ui = 1;  // the screen's pixels per pixel at 96 dpi
  int S(double v) const { return static_cast<int>(std::lround(v * ui)); }
  // The height under the panes: room for the longest note.
  int NoteHeight() const {
    size_t lines = 1;
    for (const auto& p : panes) lines = std::max(lines, p->note.size());
    return S(static_cast<double>(lines) * kNoteLine + 8);
  }
};

void Fit(TPane& p) {
  if (!p.scene || p.width <= 0 || p.height <= 0) return;
  p.view = FitView(*p.scene, p.width, p.height);
  p.fitted = true;
  InvalidateRect(p.hwnd, nullptr, FALSE);
}

// Paints through a bitmap of the client's size, so nothing flickers.
template <class F>
void PaintBuffered(HWND hwnd, F&& draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int w = std::max<LONG>(1, rc.right), h = std::max<LONG>(1, rc.bottom);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  {
    gp::Graphics g(mem);
    draw(g, w, h);
  }
  BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PaneProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<TPane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    p = static_cast<TPane*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    p->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  }
  if (!p) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintBuffered(hwnd, [&](gp::Graphics& g, int w, int h) {
        if (p->scene)
          DrawScene(g, *p->scene, p->view, w, h, p->ui);
        else
          g.Clear(C(kDesk));
      });
      return 0;
    case WM_SIZE: {
      const int w = LOWORD(lp), h = HIWORD(lp);
      if (p->fitted || p->width == 0) {
        p->width = w, p->height = h;
        Fit(*p);
      } else {
        // A view of the user's own keeps the paper point at the pane's centre there.
        p->view.originX += (w - p->width) / 2.0;
        p->view.originY += (h - p->height) / 2.0;
        p->width = w, p->height = h;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetFocus(GetParent(hwnd));
      p->dragging = true;
      p->dragFrom = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (p->dragging) {
        const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (at.x != p->dragFrom.x || at.y != p->dragFrom.y) {
          p->view.originX += at.x - p->dragFrom.x;
          p->view.originY += at.y - p->dragFrom.y;
          p->dragFrom = at;
          p->fitted = false;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
      if (p->dragging) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      p->dragging = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      Fit(*p);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The panes side by side, each under its caption and over its note.
void Layout(TWindow& w) {
  RECT rc;
  GetClientRect(w.hwnd, &rc);
  const int n = static_cast<int>(w.panes.size());
  const int gap = w.S(kGap), top = w.S(kCaption);
  const int each = std::max(1, (static_cast<int>(rc.right) - gap * (n + 1)) / n);
  const int h = std::max(1, static_cast<int>(rc.bottom) - top - w.NoteHeight());
  for (int i = 0; i < n; ++i)
    MoveWindow(w.panes[i]->hwnd, gap + i * (each + gap), top, each, h, TRUE);
  InvalidateRect(w.hwnd, nullptr, FALSE);
}

void PaintTexts(TWindow& w, gp::Graphics& g, int width, int height) {
  g.Clear(C(scene::TRgb{240, 240, 240}));
  g.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
  TFamilies families;
  gp::Font font(families.Ui(), static_cast<gp::REAL>(w.S(kUiFont)), gp::FontStyleRegular,
                gp::UnitPixel);
  const int gap = w.S(kGap);
  const auto line = static_cast<gp::REAL>(w.S(kNoteLine));
  gp::StringFormat format(gp::StringFormatFlagsNoWrap | gp::StringFormatFlagsMeasureTrailingSpaces);
  format.SetTrimming(gp::StringTrimmingEllipsisPath);
  const int n = static_cast<int>(w.panes.size());
  const int each = std::max(1, (width - gap * (n + 1)) / n);
  for (int i = 0; i < n; ++i) {
    const TPane& p = *w.panes[i];
    const auto x = static_cast<gp::REAL>(gap + i * (each + gap));
    gp::SolidBrush ink(C(scene::TRgb{32, 32, 32}));
    g.DrawString(p.caption.c_str(), static_cast<INT>(p.caption.size()), &font,
                 gp::RectF(x, static_cast<gp::REAL>(w.S(4)), static_cast<gp::REAL>(each),
                           static_cast<gp::REAL>(w.S(kCaption - 4))),
                 &format, &ink);
    auto y = static_cast<gp::REAL>(height - w.NoteHeight() + w.S(4));
    for (const auto& runs : p.note) {
      gp::REAL at = x;
      for (const auto& run : runs) {
        gp::SolidBrush brush(C(run.color));
        const gp::RectF box(at, y, std::max<gp::REAL>(1, x + each - at), line);
        g.DrawString(run.text.c_str(), static_cast<INT>(run.text.size()), &font, box, &format,
                     &brush);
        gp::RectF used;
        g.MeasureString(run.text.c_str(), static_cast<INT>(run.text.size()), &font, box, &format,
                        &used);
        at += used.Width;
      }
      y += line;
    }
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<TWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    // The window takes its state over from the opener; WM_NCDESTROY deletes it.
    w = static_cast<std::unique_ptr<TWindow>*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams)
            ->release();
    w->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      for (auto& p : w->panes)
        CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0, hwnd,
                        nullptr, GetModuleHandleW(nullptr), p.get());
      return 0;
    case WM_SIZE:
      Layout(*w);
      return 0;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {w->S(360), w->S(260)};
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintBuffered(
          hwnd, [&](gp::Graphics& g, int width, int height) { PaintTexts(*w, g, width, height); });
      return 0;
    case WM_MOUSEWHEEL: {
      // The pane under the cursor zooms, whichever window has the focus.
      const POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      for (auto& p : w->panes) {
        RECT r{};
        if (!p->scene || !GetWindowRect(p->hwnd, &r) || !PtInRect(&r, screen)) continue;
        POINT at = screen;
        ScreenToClient(p->hwnd, &at);
        const double steps = GET_WHEEL_DELTA_WPARAM(wp) / static_cast<double>(WHEEL_DELTA);
        p->view = ZoomAt(p->view, {static_cast<double>(at.x), static_cast<double>(at.y)},
                         std::pow(1.25, steps));
        p->fitted = false;
        InvalidateRect(p->hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete w;
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterClasses() {
  static const bool registered = [] {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) return false;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PaneProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_SIZEALL);
    wc.lpszClassName = kPaneClass;
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(platform::win::Widen(utf8));
}

// The scene of a drawing, or why there is none.
std::optional<scene::TScene> Load(const std::string& path, const scene::TSweepChoice& choice,
                                  std::string& why) {
  jww::TJwwData doc;
  if (!doc.FileCheck(PathOf(path)) || !doc.FileIn(PathOf(path))) {
    why = doc.FailureText();
    return std::nullopt;
  }
  return scene::BuildScene(doc, choice);
}

std::wstring Num(int64_t n) {
  return std::to_wstring(n);
}

}  // namespace

TView FitView(const scene::TScene& s, int width, int height) {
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

TPixel ToPane(const TView& v, const scene::TPt& p) {
  return {v.originX + p.x * v.scale, v.originY - p.y * v.scale};
}

scene::TRgb TImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint32_t c = argb[static_cast<size_t>(y) * width + x];
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

TImage RenderScene(const scene::TScene& s, const TView& v, int width, int height) {
  TImage out;
  if (width <= 0 || height <= 0 || !StartGdiplus()) return out;
  gp::Bitmap bmp(width, height, PixelFormat32bppARGB);
  {
    gp::Graphics g(&bmp);
    DrawScene(g, s, v, width, height, 1);
  }
  gp::BitmapData data;
  const gp::Rect all(0, 0, width, height);
  if (bmp.LockBits(&all, gp::ImageLockModeRead, PixelFormat32bppARGB, &data) != gp::Ok) return out;
  out.width = width, out.height = height;
  out.argb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row =
        static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    std::copy_n(reinterpret_cast<const uint32_t*>(row), width, out.argb.begin() + y * width);
  }
  bmp.UnlockBits(&data);
  return out;
}

void OpenPreviewWindow(HWND owner, const std::string& source, const std::string& result,
                       int32_t rg1, int32_t rg2) {
  if (!StartGdiplus() || !RegisterClasses()) return;
  HCURSOR was = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  auto w = std::make_unique<TWindow>();

  auto before = std::make_unique<TPane>();
  before->caption = L"変換前（削除される点に印）";
  std::string why;
  before->scene = Load(source, {rg1, rg2}, why);
  if (const auto& s = before->scene) {
    before->note.push_back(
        {{L"削除される点: 仮点 " + Num(s->removedTemporary) + L"、実点 " + Num(s->removedReal) +
          L" ／ 残る点: " + Num(s->keptTemporary + s->keptReal)}});
    std::vector<TNoteRun> key = {
        {L"● 仮点", kRemovedTemporary}, {L"　", {}}, {L"● 実点", kRemovedReal}};
    if (s->truncated) key.push_back({L"　（ブロックの配置が多すぎるため途中まで）", {}});
    before->note.push_back(std::move(key));
  } else {
    before->note.push_back({{L"図面を読めません: " + PathOf(source).wstring()}});
    before->note.push_back({{platform::win::Widen(why)}});
  }

  auto after = std::make_unique<TPane>();
  after->caption = L"変換後";
  std::string whyResult;
  if (!result.empty()) after->scene = Load(result, {}, whyResult);
  w->panes.push_back(std::move(before));
  if (after->scene) {
    after->note.push_back({{PathOf(result).wstring()}});
    w->panes.push_back(std::move(after));
  } else {
    // The source alone; the note says why the result is not beside it.
    auto& note = w->panes.front()->note;
    std::error_code ec;
    if (result.empty() || !std::filesystem::exists(PathOf(result), ec))
      note.push_back({{L"変換後の図面がありません"}});
    else
      note.push_back({{L"変換後の図面を読めません: " + platform::win::Widen(whyResult)}});
  }

  const std::wstring title = L"プレビュー - " + PathOf(source).filename().wstring();
  if (HDC screen = GetDC(nullptr)) {
    w->ui = std::max(1.0, GetDeviceCaps(screen, LOGPIXELSY) / 96.0);
    ReleaseDC(nullptr, screen);
  }
  for (auto& p : w->panes) p->ui = w->ui;
  const int width = w->S(w->panes.size() == 2 ? 1200 : 700), height = w->S(600);
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HWND hwnd = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, width, height, top, nullptr,
                              GetModuleHandleW(nullptr), &w);
  SetCursor(was);
  if (!hwnd) return;
  if (top) {
    // The owner's icons, so the preview is seen to belong to it in the task list.
    for (WPARAM kind : {ICON_BIG, ICON_SMALL})
      if (auto icon = SendMessageW(top, WM_GETICON, kind, 0))
        SendMessageW(hwnd, WM_SETICON, kind, icon);
  }
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
}

}  // namespace frontend::win
