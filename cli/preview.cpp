#include "cli/preview.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>

#include "jww/strutil.h"
#include "platform/paths.h"

#ifdef DOTSWEEP_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

namespace cli {
namespace {

using scene::TScene;

// Colours of the sweep's marks, apart from any pen a drawing is likely to use.
constexpr scene::TRgb kRemovedTemporary{255, 140, 0};
constexpr scene::TRgb kRemovedReal{220, 0, 40};

std::string Num(double v) {
  if (!std::isfinite(v)) v = 0;
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  std::string s = b;
  // Trailing zeros carry nothing and make the file half as large again.
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string Hex(scene::TRgb c) {
  char b[8];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
  return b;
}

// Text for an XML document: valid UTF-8 (an undecodable byte becomes U+FFFD), no character
// XML 1.0 forbids, the markup characters escaped.
std::string Xml(const std::string& s) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        default:
          if (c >= 0x20 || c == '\t') out += static_cast<char>(c);
      }
      continue;
    }
    const int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    bool ok = len > 0 && i + len <= n;
    uint32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    for (int k = 1; ok && k < len; ++k) {
      ok = (p[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    ok = ok && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp >= 0xFFFE)) &&
         !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// What the picture's marks are sized by: fractions of the paper, so that they read alike on
// A4 and on A0.
struct TMetrics {
  explicit TMetrics(const TScene& s)
      : hairline(s.paperWidth / 2000),
        mark(s.paperWidth / 220),
        legendFont(s.paperHeight / 42),
        legendHeight(legendFont * 4.2) {}
  double hairline, mark, legendFont, legendHeight;
};

// The removed points with their ring's radius as a fraction of the mark: real points first,
// then temporary ones on top with a smaller ring, so that a temporary point on the spot of a
// real one still shows.
template <class F>
void ForRemoved(const TScene& s, F draw) {
  for (const bool temporary : {false, true})
    for (const auto& item : s.items)
      if (const auto* p = std::get_if<scene::TMarker>(&item);
          p && p->removed && p->temporary == temporary)
        draw(*p, temporary ? 0.65 : 1.0);
}

std::string LegendLine(const TScene& s, const std::string& settings) {
  return "kept: " + std::to_string(s.keptTemporary + s.keptReal) + " points (sweep " + settings +
         ")";
}

std::string Points(const std::vector<scene::TPt>& pts) {
  std::string d;
  for (const auto& p : pts) {
    if (!d.empty()) d += ' ';
    d += Num(p.x) + "," + Num(-p.y);
  }
  return d;
}

void SvgItem(const scene::TPolyline& p, const TMetrics& m, std::ostream& out) {
  out << (p.closed ? "<polygon" : "<polyline") << " points=\"" << Points(p.pts) << "\" stroke=\""
      << Hex(p.stroke.color) << "\"";
  const double w = std::max(p.stroke.width, m.hairline);
  if (w != 0.13) out << " stroke-width=\"" << Num(w) << "\"";
  if (!p.stroke.dash.empty()) {
    out << " stroke-dasharray=\"";
    for (size_t k = 0; k < p.stroke.dash.size(); ++k)
      out << (k ? " " : "") << Num(p.stroke.dash[k]);
    out << "\"";
  }
  out << "/>\n";
}

void SvgItem(const scene::TFill& f, const TMetrics&, std::ostream& out) {
  out << "<polygon class=\"solid\" points=\"" << Points(f.pts) << "\" fill=\"" << Hex(f.color)
      << "\" stroke=\"none\"/>\n";
}

void SvgItem(const scene::TLabel& t, const TMetrics&, std::ostream& out) {
  if (t.text.empty() || !(t.sizeY > 0)) return;
  const std::string x = Num(t.at.x), y = Num(-t.at.y);
  out << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\"" << Num(t.sizeY) << "\" fill=\""
      << Hex(t.color) << "\"";
  if (!t.font.empty()) out << " font-family=\"'" << Xml(t.font) << "', IPAGothic, sans-serif\"";
  if (t.angle != 0) out << " transform=\"rotate(" << Num(-t.angle) << " " << x << " " << y << ")\"";
  if (t.length > 0)
    out << " textLength=\"" << Num(t.length) << "\" lengthAdjust=\"spacingAndGlyphs\"";
  out << ">" << Xml(t.text) << "</text>\n";
}

void SvgItem(const scene::TMarker& p, const TMetrics& m, std::ostream& out) {
  if (p.removed) return;  // drawn over the drawing afterwards
  const std::string x = Num(p.at.x), y = Num(-p.at.y);
  if (p.temporary) {
    // A temporary point as Jw_cad shows it: a small cross, never printed.
    const double a = std::max(p.radius, m.hairline * 3);
    out << "<path class=\"point temporary\" d=\"M" << Num(p.at.x - a) << "," << y << "h"
        << Num(2 * a) << "M" << x << "," << Num(-p.at.y - a) << "v" << Num(2 * a) << "\" stroke=\""
        << Hex(p.color) << "\"/>\n";
  } else {
    out << "<circle class=\"point real\" cx=\"" << x << "\" cy=\"" << y << "\" r=\""
        << Num(std::max(p.radius, m.hairline * 2)) << "\" fill=\"" << Hex(p.color)
        << "\" stroke=\"none\"/>\n";
  }
}

}  // namespace

std::string SettingsText(int32_t points, int32_t scope) {
  return std::string("--points ") + (points == 0 ? "temporary" : "all") + " --scope " +
         (scope == 1 ? "all" : "blocks");
}

void WriteSvg(const TScene& s, const std::string& title, const std::string& settings,
              std::ostream& out) {
  const TMetrics m(s);
  const double w = s.paperWidth, h = s.paperHeight, margin = m.mark * 2;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(w + 2 * margin)
      << "mm\" height=\"" << Num(h + 2 * margin + m.legendHeight) << "mm\" viewBox=\""
      << Num(-w / 2 - margin) << " " << Num(-h / 2 - margin) << " " << Num(w + 2 * margin) << " "
      << Num(h + 2 * margin + m.legendHeight) << "\">\n"
      << "<title>" << Xml(title) << "</title>\n"
      << "<style>\n"
      << ".removed{stroke-width:" << Num(m.mark / 4) << "}\n"
      << ".removed.temporary{stroke:" << Hex(kRemovedTemporary)
      << ";fill:" << Hex(kRemovedTemporary) << ";fill-opacity:0.25}\n"
      << ".removed.real{stroke:" << Hex(kRemovedReal) << ";fill:" << Hex(kRemovedReal)
      << ";fill-opacity:0.25}\n"
      << "</style>\n"
      << "<rect width=\"100%\" height=\"100%\" x=\"" << Num(-w / 2 - margin) << "\" y=\""
      << Num(-h / 2 - margin) << "\" fill=\"#e8e8e8\"/>\n"
      << "<rect class=\"paper\" x=\"" << Num(-w / 2) << "\" y=\"" << Num(-h / 2) << "\" width=\""
      << Num(w) << "\" height=\"" << Num(h) << "\" fill=\"" << Hex(s.background)
      << "\" stroke=\"#808080\" stroke-width=\"" << Num(m.hairline * 2) << "\"/>\n"
      << "<g class=\"drawing\" fill=\"none\" stroke-width=\"0.13\" stroke-linecap=\"round\" "
         "stroke-linejoin=\"round\" font-family=\"IPAGothic, sans-serif\">\n";
  for (const auto& item : s.items) std::visit([&](const auto& v) { SvgItem(v, m, out); }, item);
  out << "</g>\n<g class=\"sweep\">\n";
  ForRemoved(s, [&](const scene::TMarker& p, double r) {
    out << "<circle class=\"removed " << (p.temporary ? "temporary" : "real")
        << (p.inBlock ? " in-block" : "") << (p.hiddenLayer ? " hidden-layer" : "") << "\" cx=\""
        << Num(p.at.x) << "\" cy=\"" << Num(-p.at.y) << "\" r=\"" << Num(r * m.mark) << "\"/>\n";
  });
  // The legend, under the paper.
  const double f = m.legendFont, x0 = -w / 2, y0 = h / 2 + margin + f * 1.3;
  out << "</g>\n<g class=\"legend\" font-family=\"IPAGothic, sans-serif\" font-size=\"" << Num(f)
      << "\" fill=\"#202020\">\n"
      << "<text x=\"" << Num(x0) << "\" y=\"" << Num(y0) << "\">" << Xml(title) << "</text>\n";
  const double y1 = y0 + f * 1.6;
  double x = x0 + m.mark;
  for (const auto& [color, label, count] :
       {std::tuple{kRemovedTemporary, "removed temporary points", s.removedTemporary},
        std::tuple{kRemovedReal, "removed real points", s.removedReal}}) {
    out << "<circle class=\"key\" cx=\"" << Num(x) << "\" cy=\"" << Num(y1 - f * 0.35) << "\" r=\""
        << Num(f * 0.4) << "\" stroke=\"" << Hex(color) << "\" fill=\"" << Hex(color)
        << "\" fill-opacity=\"0.25\" stroke-width=\"" << Num(f / 10) << "\"/>\n"
        << "<text x=\"" << Num(x + f) << "\" y=\"" << Num(y1) << "\">" << label << ": " << count
        << "</text>\n";
    x += f * 17;
  }
  out << "<text x=\"" << Num(x) << "\" y=\"" << Num(y1) << "\">" << Xml(LegendLine(s, settings))
      << (s.truncated ? " (drawing cut short: too many block placements)" : "") << "</text>\n"
      << "</g>\n</svg>\n";
}

#ifdef DOTSWEEP_HAVE_CAIRO
namespace {

void Color(cairo_t* cr, scene::TRgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void Path(cairo_t* cr, const std::vector<scene::TPt>& pts, bool closed) {
  for (size_t k = 0; k < pts.size(); ++k)
    (k ? cairo_line_to : cairo_move_to)(cr, pts[k].x, -pts[k].y);
  if (closed) cairo_close_path(cr);
}

// The same picture as the SVG, drawn by cairo on a page of the paper's size plus the legend.
void Draw(cairo_t* cr, const TScene& s, const std::string& title, const std::string& settings) {
  const TMetrics m(s);
  const double w = s.paperWidth, h = s.paperHeight, margin = m.mark * 2;
  cairo_translate(cr, w / 2 + margin, h / 2 + margin);
  cairo_set_source_rgb(cr, 0.91, 0.91, 0.91);
  cairo_paint(cr);
  cairo_rectangle(cr, -w / 2, -h / 2, w, h);
  Color(cr, s.background);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, m.hairline * 2);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const auto& item : s.items) {
    if (const auto* p = std::get_if<scene::TPolyline>(&item)) {
      Path(cr, p->pts, p->closed);
      Color(cr, p->stroke.color);
      cairo_set_line_width(cr, std::max(p->stroke.width, m.hairline));
      cairo_set_dash(cr, p->stroke.dash.data(), static_cast<int>(p->stroke.dash.size()), 0);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    } else if (const auto* f = std::get_if<scene::TFill>(&item)) {
      Path(cr, f->pts, true);
      Color(cr, f->color);
      cairo_fill(cr);
    } else if (const auto* t = std::get_if<scene::TLabel>(&item)) {
      if (t->text.empty() || !(t->sizeY > 0)) continue;
      cairo_save(cr);
      cairo_translate(cr, t->at.x, -t->at.y);
      cairo_rotate(cr, -t->angle * std::numbers::pi / 180);
      cairo_set_font_size(cr, t->sizeY);
      const std::string text = jww::StripCtrl(t->text);
      cairo_text_extents_t e;
      cairo_text_extents(cr, text.c_str(), &e);
      if (t->length > 0 && e.x_advance > 0) cairo_scale(cr, t->length / e.x_advance, 1);
      cairo_move_to(cr, 0, 0);
      Color(cr, t->color);
      cairo_show_text(cr, text.c_str());
      cairo_restore(cr);
    } else if (const auto* p = std::get_if<scene::TMarker>(&item)) {
      if (p->removed) continue;
      Color(cr, p->color);
      if (p->temporary) {
        const double a = std::max(p->radius, m.hairline * 3);
        cairo_move_to(cr, p->at.x - a, -p->at.y);
        cairo_rel_line_to(cr, 2 * a, 0);
        cairo_move_to(cr, p->at.x, -p->at.y - a);
        cairo_rel_line_to(cr, 0, 2 * a);
        cairo_set_line_width(cr, m.hairline);
        cairo_stroke(cr);
      } else {
        cairo_arc(cr, p->at.x, -p->at.y, std::max(p->radius, m.hairline * 2), 0,
                  2 * std::numbers::pi);
        cairo_fill(cr);
      }
    }
  }
  cairo_set_line_width(cr, m.mark / 4);
  ForRemoved(s, [&](const scene::TMarker& p, double r) {
    const scene::TRgb c = p.temporary ? kRemovedTemporary : kRemovedReal;
    cairo_new_path(cr);
    cairo_arc(cr, p.at.x, -p.at.y, r * m.mark, 0, 2 * std::numbers::pi);
    Color(cr, c, 0.25);
    cairo_fill_preserve(cr);
    Color(cr, c);
    cairo_stroke(cr);
  });
  const double f = m.legendFont, x0 = -w / 2, y0 = h / 2 + margin + f * 1.3;
  cairo_set_font_size(cr, f);
  cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
  cairo_move_to(cr, x0, y0);
  cairo_show_text(cr, jww::StripCtrl(title).c_str());
  // The key as the SVG has it: each removed kind with its colour and count, then the rest.
  const double y1 = y0 + f * 1.6;
  double x = x0 + m.mark;
  for (const auto& [color, label, count] :
       {std::tuple{kRemovedTemporary, "removed temporary points", s.removedTemporary},
        std::tuple{kRemovedReal, "removed real points", s.removedReal}}) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y1 - f * 0.35, f * 0.4, 0, 2 * std::numbers::pi);
    Color(cr, color, 0.25);
    cairo_fill_preserve(cr);
    Color(cr, color);
    cairo_set_line_width(cr, f / 10);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
    cairo_move_to(cr, x + f, y1);
    const std::string text = std::string(label) + ": " + std::to_string(count);
    cairo_show_text(cr, text.c_str());
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    x += f * 2.5 + e.x_advance;
  }
  cairo_move_to(cr, x, y1);
  cairo_show_text(cr, (LegendLine(s, settings) +
                       (s.truncated ? " (drawing cut short: too many block placements)" : ""))
                          .c_str());
}

}  // namespace

bool CanRenderRaster() {
  return true;
}

static bool WriteCairo(const TScene& s, const std::string& title, const std::string& settings,
                       const std::filesystem::path& outPath, bool pdf, std::string& error) {
  const TMetrics m(s);
  const double wmm = s.paperWidth + 4 * m.mark, hmm = s.paperHeight + 4 * m.mark + m.legendHeight;
  cairo_surface_t* surface;
  double unit;  // device units per mm
  if (pdf) {
    unit = 72 / 25.4;
    surface = cairo_pdf_surface_create(outPath.c_str(), wmm * unit, hmm * unit);
  } else {
    unit = 2000 / wmm;  // 2000 pixels across, whatever the paper
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000,
                                         static_cast<int>(std::ceil(hmm * unit)));
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, unit, unit);
  Draw(cr, s, title, settings);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_status_t st = cairo_surface_status(surface);
  if (st == CAIRO_STATUS_SUCCESS && !pdf) st = cairo_surface_write_to_png(surface, outPath.c_str());
  cairo_surface_finish(surface);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS)
    error = "cannot write " + outPath.string() + ": " + cairo_status_to_string(st);
  return st == CAIRO_STATUS_SUCCESS;
}
#else
bool CanRenderRaster() {
  return false;
}
#endif

bool Preview(const std::filesystem::path& file, const PreviewOptions& o, std::string& error) {
  jww::TJwwData doc;
  if (!doc.FileCheck(file) || !doc.FileIn(file)) {
    error = doc.FailureText();
    return false;
  }
  const scene::TScene s = scene::BuildScene(doc, {o.points, o.scope});
  const std::string title = file.filename().string() + " — Dotsweep preview";
  const std::string settings = SettingsText(o.points, o.scope);
  const std::string ext = jww::LowerStr(platform::ExtensionOf(o.output));
  if (ext == ".png" || ext == ".pdf") {
#ifdef DOTSWEEP_HAVE_CAIRO
    return WriteCairo(s, title, settings, o.output, ext == ".pdf", error);
#else
    error = "this build writes SVG only (no cairo)";
    return false;
#endif
  }
  std::ostringstream svg;
  WriteSvg(s, title, settings, svg);
  std::ofstream f(o.output, std::ios::binary | std::ios::trunc);
  f << svg.str();
  f.close();
  if (!f) {
    error = "cannot write " + o.output.string();
    return false;
  }
  return true;
}

}  // namespace cli
