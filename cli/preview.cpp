#include "cli/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string_view>

#include "jww/strutil.h"
#include "platform/paths.h"
#include "scene/Picture.h"
#include "scene/Svg.h"

#ifdef DOTSWEEP_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

namespace cli {

using scene::TScene;

#ifdef DOTSWEEP_HAVE_CAIRO
namespace {

void Color(cairo_t* cr, scene::TRgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void Path(cairo_t* cr, const std::vector<scene::TPixel>& pts, bool closed) {
  cairo_new_path(cr);
  for (size_t k = 0; k < pts.size(); ++k)
    (k ? cairo_line_to : cairo_move_to)(cr, pts[k].x, pts[k].y);
  if (closed) cairo_close_path(cr);
}

// The picture through cairo, on a surface whose user units are the page's.
class TCairoCanvas final : public scene::TCanvas {
 public:
  explicit TCairoCanvas(cairo_t* cr) : cr_(cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }

  void Polyline(const std::vector<scene::TPixel>& pts, bool closed, const scene::TLine& line,
                std::string_view) override {
    Path(cr_, pts, closed);
    Color(cr_, line.color);
    cairo_set_line_width(cr_, line.width);
    cairo_set_dash(cr_, line.dash.data(), static_cast<int>(line.dash.size()), 0);
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
  }

  void Polygon(const std::vector<scene::TPixel>& pts, scene::TRgb fill, std::string_view) override {
    Path(cr_, pts, true);
    Color(cr_, fill);
    cairo_fill(cr_);
  }

  void Circle(scene::TPixel at, double r, const scene::TDisc& d, std::string_view) override {
    cairo_new_path(cr_);
    cairo_arc(cr_, at.x, at.y, r, 0, 2 * std::numbers::pi);
    Color(cr_, d.fill, d.fillAlpha);
    if (!(d.ringWidth > 0)) return cairo_fill(cr_);
    cairo_fill_preserve(cr_);
    Color(cr_, d.ring);
    cairo_set_line_width(cr_, d.ringWidth);
    cairo_stroke(cr_);
  }

  void Text(const scene::TText& t, std::string_view) override {
    cairo_save(cr_);
    cairo_translate(cr_, t.at.x, t.at.y);
    cairo_rotate(cr_, -t.angle * std::numbers::pi / 180);
    cairo_set_font_size(cr_, t.size);
    if (t.fitTo > 0) {
      cairo_text_extents_t e;
      cairo_text_extents(cr_, t.text.c_str(), &e);
      if (e.x_advance > 0) cairo_scale(cr_, t.fitTo / e.x_advance, 1);
    }
    cairo_move_to(cr_, 0, 0);
    Color(cr_, t.color);
    cairo_show_text(cr_, t.text.c_str());
    cairo_restore(cr_);
  }

  void Clip(scene::TPixel a, scene::TPixel b) override {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
    cairo_clip(cr_);
  }

  std::optional<double> Advance(const std::string& text, double size) override {
    cairo_save(cr_);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    cairo_restore(cr_);
    return e.x_advance;
  }

 private:
  cairo_t* cr_;
};

}  // namespace

bool CanRenderRaster() {
  return true;
}

static jww::TFailure WriteCairo(const TScene& s, const std::string& title,
                                const std::string& settings, const std::filesystem::path& outPath,
                                bool pdf) {
  const scene::TPixel o = scene::PageOrigin(s), size = scene::PageSize(s);
  cairo_surface_t* surface;
  double unit;  // device units per mm
  if (pdf) {
    unit = 72 / 25.4;
    surface = cairo_pdf_surface_create(outPath.c_str(), size.x * unit, size.y * unit);
  } else {
    unit = 2000 / size.x;  // 2000 pixels across, whatever the paper
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000,
                                         static_cast<int>(std::ceil(size.y * unit)));
  }
  cairo_t* cr = cairo_create(surface);
  // The raster's last row reaches past the page by a fraction of a pixel; it is desk too.
  Color(cr, scene::kDeskColor);
  cairo_paint(cr);
  cairo_scale(cr, unit, unit);
  cairo_translate(cr, -o.x, -o.y);
  {
    TCairoCanvas canvas(cr);
    scene::PaintPage(s, title, settings, canvas);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_status_t st = cairo_surface_status(surface);
  if (st == CAIRO_STATUS_SUCCESS && !pdf) st = cairo_surface_write_to_png(surface, outPath.c_str());
  cairo_surface_finish(surface);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS)
    return {jww::TJwwErrorKind::Write, outPath.string() + ": " + cairo_status_to_string(st)};
  return {};
}
#else
bool CanRenderRaster() {
  return false;
}
#endif

jww::TFailure Preview(const std::filesystem::path& file, const PreviewOptions& o) {
  scene::TViewLoad loaded = scene::LoadForView(file, o.choice);
  if (!loaded.scene) return loaded.failure;
  const scene::TScene& s = *loaded.scene;
  const std::string title = file.filename().string() + " — Dotsweep preview";
  const std::string settings = scene::SettingsText(o.choice);
  const std::string ext = jww::LowerStr(platform::ExtensionOf(o.output));
  if (ext == ".png" || ext == ".pdf") {
#ifdef DOTSWEEP_HAVE_CAIRO
    return WriteCairo(s, title, settings, o.output, ext == ".pdf");
#else
    return {jww::TJwwErrorKind::Write, "this build writes SVG only (no cairo)"};
#endif
  }
  std::ostringstream svg;
  scene::WriteSvg(s, title, settings, svg);
  std::ofstream f(o.output, std::ios::binary | std::ios::trunc);
  f << svg.str();
  f.close();
  if (!f) return {jww::TJwwErrorKind::Write, o.output.string()};
  return {};
}

}  // namespace cli
