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
#include <string_view>

#include "platform/win/wide.h"
#include "scene/Picture.h"

namespace frontend::win {
namespace {

namespace gp = Gdiplus;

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

gp::PointF F(scene::TPixel p) {
  return gp::PointF(static_cast<gp::REAL>(p.x), static_cast<gp::REAL>(p.y));
}

std::vector<gp::PointF> F(const std::vector<scene::TPixel>& pts) {
  std::vector<gp::PointF> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(F(p));
  return out;
}

// A circle as a polygon fine enough to look round: some GDI+ implementations flatten small
// ellipses into visible corners.
std::vector<gp::PointF> RoundPolygon(scene::TPixel at, double r) {
  const int n = std::clamp(static_cast<int>(r * 2) + 16, 16, 256);
  std::vector<gp::PointF> pts;
  pts.reserve(n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    pts.push_back(F({at.x + r * std::cos(a), at.y + r * std::sin(a)}));
  }
  return pts;
}

// The picture's primitives with GDI+, in pane pixels. GDI+ draws in single precision; the
// picture has already cut what reaches far outside the pane, in double precision.
class TGdiplusCanvas final : public scene::TCanvas {
 public:
  explicit TGdiplusCanvas(gp::Graphics& g) : g_(g) {}

  void Polyline(const std::vector<scene::TPixel>& pts, bool closed, const scene::TLine& line,
                std::string_view) override {
    gp::Pen pen(C(line.color), static_cast<gp::REAL>(line.width));
    pen.SetLineCap(gp::LineCapRound, gp::LineCapRound, gp::DashCapRound);
    pen.SetLineJoin(gp::LineJoinRound);
    if (!line.dash.empty()) {
      // GDI+ measures dashes in pen widths.
      std::vector<gp::REAL> dashes;
      for (double d : line.dash)
        dashes.push_back(static_cast<gp::REAL>(std::max(0.01, d / line.width)));
      pen.SetDashPattern(dashes.data(), static_cast<INT>(dashes.size()));
    }
    const std::vector<gp::PointF> f = F(pts);
    if (closed)
      g_.DrawPolygon(&pen, f.data(), static_cast<INT>(f.size()));
    else
      g_.DrawLines(&pen, f.data(), static_cast<INT>(f.size()));
  }

  void Polygon(const std::vector<scene::TPixel>& pts, scene::TRgb fill, std::string_view) override {
    gp::SolidBrush brush(C(fill));
    const std::vector<gp::PointF> f = F(pts);
    g_.FillPolygon(&brush, f.data(), static_cast<INT>(f.size()));
  }

  void Circle(scene::TPixel at, double r, const scene::TDisc& d, std::string_view) override {
    const auto circle = RoundPolygon(at, r);
    gp::SolidBrush fill(C(d.fill, static_cast<BYTE>(std::lround(d.fillAlpha * 255))));
    g_.FillPolygon(&fill, circle.data(), static_cast<INT>(circle.size()));
    if (d.ringWidth > 0) {
      gp::Pen ring(C(d.ring), static_cast<gp::REAL>(d.ringWidth));
      g_.DrawPolygon(&ring, circle.data(), static_cast<INT>(circle.size()));
    }
  }

  void Text(const scene::TText& t, std::string_view) override {
    const std::wstring text = platform::win::Widen(t.text);
    if (text.empty()) return;
    const gp::FontFamily* family = families_.Get(t.font);
    gp::Font font(family, static_cast<gp::REAL>(t.size), gp::FontStyleRegular, gp::UnitPixel);
    if (font.GetLastStatus() != gp::Ok) return;
    const gp::StringFormat& format = Typographic();
    gp::RectF box;
    g_.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, gp::PointF(0, 0), &format,
                     &box);
    // GDI+ places a text by the top of its cell; the picture gives the base line.
    const UINT16 em = family->GetEmHeight(gp::FontStyleRegular);
    const double ascent =
        em ? t.size * family->GetCellAscent(gp::FontStyleRegular) / em : t.size * 0.88;
    const gp::GraphicsState saved = g_.Save();
    g_.TranslateTransform(static_cast<gp::REAL>(t.at.x), static_cast<gp::REAL>(t.at.y));
    g_.RotateTransform(static_cast<gp::REAL>(-t.angle));
    if (t.fitTo > 0 && box.Width > 0)
      g_.ScaleTransform(static_cast<gp::REAL>(t.fitTo / box.Width), 1);
    gp::SolidBrush brush(C(t.color));
    g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &font,
                  gp::PointF(0, static_cast<gp::REAL>(-ascent)), &format, &brush);
    g_.Restore(saved);
  }

  void Clip(scene::TPixel a, scene::TPixel b) override {
    g_.SetClip(gp::RectF(
        static_cast<gp::REAL>(std::min(a.x, b.x)), static_cast<gp::REAL>(std::min(a.y, b.y)),
        static_cast<gp::REAL>(std::abs(b.x - a.x)), static_cast<gp::REAL>(std::abs(b.y - a.y))));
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
  TFamilies families_;
  std::unique_ptr<gp::StringFormat> format_;
};

void DrawScene(gp::Graphics& g, const scene::TScene& s, const TView& v, int width, int height,
               double ui) {
  g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
  g.SetPixelOffsetMode(gp::PixelOffsetModeHalf);
  g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
  g.Clear(C(scene::kDeskColor));
  TGdiplusCanvas canvas(g);
  scene::PaintPane(s, v, width, height, ui, canvas);
}

// ---- The window -------------------------------------------------------------------------

constexpr wchar_t kWindowClass[] = L"DotsweepPreview";
constexpr wchar_t kPaneClass[] = L"DotsweepPreviewPane";
// Sizes on a 96-dpi screen; a window on a denser one scales them.
constexpr int kGap = 8, kCaption = 24, kUiFont = 13, kNoteLine = kUiFont + 6;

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
  scene::TNote note;  // lines of coloured runs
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
  p.view = scene::FitView(*p.scene, p.width, p.height);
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
          g.Clear(C(scene::kDeskColor));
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
    gp::SolidBrush ink(C(scene::kInkColor));
    g.DrawString(p.caption.c_str(), static_cast<INT>(p.caption.size()), &font,
                 gp::RectF(x, static_cast<gp::REAL>(w.S(4)), static_cast<gp::REAL>(each),
                           static_cast<gp::REAL>(w.S(kCaption - 4))),
                 &format, &ink);
    auto y = static_cast<gp::REAL>(height - w.NoteHeight() + w.S(4));
    for (const auto& runs : p.note) {
      gp::REAL at = x;
      for (const auto& run : runs) {
        const std::wstring text = platform::win::Widen(run.text);
        gp::SolidBrush brush(C(run.color));
        const gp::RectF box(at, y, std::max<gp::REAL>(1, x + each - at), line);
        g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &brush);
        gp::RectF used;
        g.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &used);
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
        p->view = scene::ZoomAt(p->view, {static_cast<double>(at.x), static_cast<double>(at.y)},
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

}  // namespace

TView FitView(const scene::TScene& s, int width, int height) {
  return scene::FitView(s, width, height);
}

TView ZoomAt(const TView& v, TPixel at, double factor) {
  return scene::ZoomAt(v, at, factor);
}

TPixel ToPane(const TView& v, const scene::TPt& p) {
  return scene::ToDevice(v, p);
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
                       scene::TSweepChoice choice) {
  if (!StartGdiplus() || !RegisterClasses()) return;
  HCURSOR was = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  auto w = std::make_unique<TWindow>();

  auto before = std::make_unique<TPane>();
  before->caption = L"変換前（削除される点に印）";
  scene::TViewLoad loaded = scene::LoadForView(PathOf(source), choice);
  before->scene = std::move(loaded.scene);
  before->note = before->scene ? scene::SourceNote(*before->scene)
                               : scene::UnreadableSourceNote(source, loaded.failure);

  auto after = std::make_unique<TPane>();
  after->caption = L"変換後";
  scene::TViewLoad written;
  if (!result.empty()) written = scene::LoadForView(PathOf(result), {});
  after->scene = std::move(written.scene);
  w->panes.push_back(std::move(before));
  if (after->scene) {
    after->note.push_back({{result}});
    w->panes.push_back(std::move(after));
  } else {
    // The source alone; the note says why the result is not beside it.
    std::error_code ec;
    const bool exists = !result.empty() && std::filesystem::exists(PathOf(result), ec);
    for (auto& line : scene::MissingResultNote(exists, written.failure))
      w->panes.front()->note.push_back(std::move(line));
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
