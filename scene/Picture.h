// The picture every preview shows, composed once: the paper, the drawing, the sweep's marks
// over it, and the key. It is drawn through TCanvas, whose few primitives are all a painter
// (SVG, cairo, Qt, GDI+) implements; which colour a mark has, which shape a kept point takes,
// in which order the rings go down and how a text is fitted are decided here and nowhere else.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Scene.h"

namespace scene {

// The sweep's marks, in colours apart from any pen a drawing is likely to use.
inline constexpr TRgb kRemovedTemporaryColor{255, 140, 0};
inline constexpr TRgb kRemovedRealColor{220, 0, 40};
// Around the paper, its edge, and the ink of the key.
inline constexpr TRgb kDeskColor{232, 232, 232};
inline constexpr TRgb kPaperEdgeColor{128, 128, 128};
inline constexpr TRgb kInkColor{32, 32, 32};

// A drawing loaded for viewing: its scene, or why there is none.
struct TViewLoad {
  std::optional<TScene> scene;
  jww::TFailure failure;
};

// The one way a preview opens a drawing. Nothing is written.
TViewLoad LoadForView(const std::filesystem::path& file, const TSweepChoice& choice);

// A position on the device: pixels of a pane, or millimetres of a page; y down.
struct TPixel {
  double x = 0, y = 0;
};

// Where the paper lies on the device: device units per paper millimetre and the device
// position of the paper's centre.
struct TView {
  double scale = 1;
  double originX = 0, originY = 0;
};

// The paper whole and centred in a pane of width × height, with a narrow margin.
TView FitView(const TScene& s, double width, double height);
// Zoomed by `factor` about the device position `at`, which keeps showing the same paper point.
TView ZoomAt(const TView& v, TPixel at, double factor);
TView Pan(const TView& v, double dx, double dy);
TPixel ToDevice(const TView& v, const TPt& p);

// What a canvas is asked to draw; all lengths in device units. `role` names what a primitive
// is in the picture ("solid", "point real", "removed temporary in-block", "key" …): a
// document format may keep it; a screen ignores it.
struct TLine {
  TRgb color;
  double width = 1;
  std::vector<double> dash;  // on, off, … ; empty: continuous
};

struct TDisc {
  TRgb fill;
  double fillAlpha = 1;  // 0..1
  TRgb ring;
  double ringWidth = 0;  // 0: no ring
};

struct TText {
  TPixel at;         // the start of the base line
  double angle = 0;  // degrees counter-clockwise on the paper
  double size = 0;   // the height of the letters
  double fitTo = 0;  // the base line's length the text is stretched to; 0: as it comes
  std::string text;  // UTF-8, without control characters
  std::string font;  // the drawing's font name; empty: the painter's own
  TRgb color;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void Polyline(const std::vector<TPixel>& pts, bool closed, const TLine& line,
                        std::string_view role) = 0;
  virtual void Polygon(const std::vector<TPixel>& pts, TRgb fill, std::string_view role) = 0;
  virtual void Circle(TPixel at, double radius, const TDisc& disc, std::string_view role) = 0;
  virtual void Text(const TText& t, std::string_view role) = 0;
  // Nothing outside the rectangle from a to b is drawn from here on.
  virtual void Clip(TPixel a, TPixel b) = 0;
  // The width of a text on one line at a size, where the painter can measure it.
  virtual std::optional<double> Advance(const std::string& /*text*/, double /*size*/) {
    return std::nullopt;
  }
  // The picture's parts (paper, drawing, sweep, key), for a format that groups them.
  virtual void Begin(std::string_view /*part*/) {}
  virtual void End() {}
};

// The drawing and its marks on a pane of width × height device units seen through `view`:
// the desk, the paper, the items in drawing order, the sweep's rings on top. `ui` is the
// screen's pixels per pixel of a 96-dpi screen, which the rings and the thinnest line keep.
void PaintPane(const TScene& s, const TView& view, double width, double height, double ui,
               TCanvas& canvas);

// The page of the command-line previews: the paper in millimetres with a margin, the
// drawing and its marks, and the key under the paper. The page spans PageSize() with its
// top left corner at PageOrigin().
TPixel PageSize(const TScene& s);
TPixel PageOrigin(const TScene& s);
void PaintPage(const TScene& s, const std::string& title, const std::string& settings,
               TCanvas& canvas);

// The words of the key for a sweep's settings ("--points all --scope blocks").
std::string SettingsText(TSweepChoice choice);

// A window's notes under a pane: lines of runs, each run in its own colour.
struct TNoteRun {
  std::string text;  // UTF-8
  TRgb color = kInkColor;
};
using TNote = std::vector<std::vector<TNoteRun>>;

// Under the source: the counts and the key. Under the result: its path.
TNote SourceNote(const TScene& s);
TNote UnreadableSourceNote(const std::string& path, const jww::TFailure& why);
// What stands instead of the result: `exists` false when there is none to show.
TNote MissingResultNote(bool exists, const jww::TFailure& why);

}  // namespace scene
