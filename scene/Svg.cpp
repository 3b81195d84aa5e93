/*
 * Writes a TScene as a standalone SVG document. WriteSvg emits the header, whose viewBox makes one
 * user unit a page millimetre, and an outer group carrying the shared stroke and font defaults. It
 * then hands a TSvgCanvas to PaintPage, which calls the canvas's primitives in drawing order, each
 * becoming one element with numbers through Num, colours through Hex and text through Xml. Each
 * Clip opens a group that stays open until the canvas is destroyed, so the canvas must go before
 * the outer group and the svg element are closed.
 */
#include "scene/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "platform/utf8.h"
#include "scene/Picture.h"

namespace scene {
namespace {

// Three decimals with trailing zeros cut: 1.500 gives "1.5", 2.000 gives "2", and -0.0001 gives
// "-0.000", then "-0", then "0". A non-finite value is written as 0.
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

std::string Hex(TRgb c) {
  char b[8];
  // Eight bytes hold the hash, six hex digits and the terminator.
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
          // Control characters other than tab are dropped, line feed and carriage return among
          // them.
          if (c >= 0x20 || c == '\t') out += static_cast<char>(c);
      }
      continue;
    }
    // A length of 0 counts as invalid; the bad lead byte alone is replaced and skipped, so
    // decoding picks up again at the next byte.
    const size_t len = platform::utf8::SequenceLength(p + i, n - i);
    // U+FFFE and U+FFFF are well-formed UTF-8 but no characters of XML.
    const bool ok = len > 0 && !(len == 3 && platform::utf8::Decode(p + i, len) >= 0xFFFE);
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

std::string Points(const std::vector<TPixel>& pts) {
  std::string d;
  for (const auto& p : pts) {
    if (!d.empty()) d += ' ';
    d += Num(p.x) + "," + Num(p.y);
  }
  return d;
}

std::string Class(std::string_view role) {
  // An empty role writes no attribute at all.
  return role.empty() ? std::string() : " class=\"" + std::string(role) + "\"";
}

// The picture as SVG elements; the page's millimetres are the document's user units. What
// every line of the drawing shares stands once, on the group around them all.
class TSvgCanvas final : public TCanvas {
 public:
  explicit TSvgCanvas(std::ostream& out) : out_(out) {}
  ~TSvgCanvas() override {
    // Closes every group that Clip opened, innermost first.
    for (; clips_ > 0; --clips_) out_ << "</g>\n";
  }

  void Polyline(const std::vector<TPixel>& pts, bool closed, const TLine& line,
                std::string_view role) override {
    out_ << (closed ? "<polygon" : "<polyline") << Class(role) << " points=\"" << Points(pts)
         << "\" stroke=\"" << Hex(line.color) << "\"";
    // The outer group already sets 0.13, so the width is written only when it differs.
    if (line.width != 0.13) out_ << " stroke-width=\"" << Num(line.width) << "\"";
    if (!line.dash.empty()) {
      out_ << " stroke-dasharray=\"";
      for (size_t k = 0; k < line.dash.size(); ++k) out_ << (k ? " " : "") << Num(line.dash[k]);
      out_ << "\"";
    }
    out_ << "/>\n";
  }

  void Polygon(const std::vector<TPixel>& pts, TRgb fill, std::string_view role) override {
    out_ << "<polygon" << Class(role) << " points=\"" << Points(pts) << "\" fill=\"" << Hex(fill)
         << "\" stroke=\"none\"/>\n";
  }

  void Circle(TPixel at, double r, const TDisc& d, std::string_view role) override {
    out_ << "<circle" << Class(role) << " cx=\"" << Num(at.x) << "\" cy=\"" << Num(at.y)
         << "\" r=\"" << Num(r) << "\" fill=\"" << Hex(d.fill) << "\"";
    // Full opacity is the SVG default and is left out.
    if (d.fillAlpha != 1) out_ << " fill-opacity=\"" << Num(d.fillAlpha) << "\"";
    if (d.ringWidth > 0)
      out_ << " stroke=\"" << Hex(d.ring) << "\" stroke-width=\"" << Num(d.ringWidth) << "\"/>\n";
    else
      out_ << " stroke=\"none\"/>\n";
  }

  void Text(const TText& t, std::string_view role) override {
    const std::string x = Num(t.at.x), y = Num(t.at.y);
    out_ << "<text" << Class(role) << " x=\"" << x << "\" y=\"" << y << "\" font-size=\""
         << Num(t.size) << "\" fill=\"" << Hex(t.color) << "\"";
    if (!t.font.empty()) out_ << " font-family=\"'" << Xml(t.font) << "', IPAGothic, sans-serif\"";
    // SVG rotates clockwise in its y-down space, so the counter-clockwise angle is negated,
    // turning about the text's own start.
    if (t.angle != 0)
      out_ << " transform=\"rotate(" << Num(-t.angle) << " " << x << " " << y << ")\"";
    // Stretches both glyphs and gaps so the text spans exactly the base line's length.
    if (t.fitTo > 0)
      out_ << " textLength=\"" << Num(t.fitTo) << "\" lengthAdjust=\"spacingAndGlyphs\"";
    out_ << ">" << Xml(t.text) << "</text>\n";
  }

  void Clip(TPixel a, TPixel b) override {
    // Each clip gets a fresh id, and since groups stay open, later clips nest inside earlier ones
    // and narrow them.
    const std::string id = "clip" + std::to_string(++clipIds_);
    out_ << "<clipPath id=\"" << id << "\"><rect x=\"" << Num(std::min(a.x, b.x)) << "\" y=\""
         << Num(std::min(a.y, b.y)) << "\" width=\"" << Num(std::abs(b.x - a.x)) << "\" height=\""
         << Num(std::abs(b.y - a.y)) << "\"/></clipPath>\n"
         << "<g clip-path=\"url(#" << id << ")\">\n";
    ++clips_;
  }

  void Begin(std::string_view part) override { out_ << "<g class=\"" << part << "\">\n"; }
  void End() override { out_ << "</g>\n"; }

 private:
  std::ostream& out_;
  int clips_ = 0, clipIds_ = 0;
};

}  // namespace

void WriteSvg(const TScene& s, const std::string& title, const std::string& settings,
              std::ostream& out) {
  const TPixel o = PageOrigin(s), size = PageSize(s);
  // The page size goes out both as millimetre width and height and as the viewBox, so user units
  // are millimetres.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(size.x) << "mm\" height=\""
      << Num(size.y) << "mm\" viewBox=\"" << Num(o.x) << " " << Num(o.y) << " " << Num(size.x)
      << " " << Num(size.y) << "\">\n"
      << "<title>" << Xml(title) << "</title>\n"
      << "<g class=\"page\" fill=\"none\" stroke-width=\"0.13\" stroke-linecap=\"round\" "
         "stroke-linejoin=\"round\" font-family=\"IPAGothic, sans-serif\">\n";
  {
    // Kept in its own block so the destructor closes the clip groups before the outer group and
    // svg are closed.
    TSvgCanvas canvas(out);
    PaintPage(s, title, settings, canvas);
  }
  out << "</g>\n</svg>\n";
}

}  // namespace scene
