// A loaded drawing as the primitives a viewer draws: polylines, fills, texts and point
// markers in paper millimetres (origin at the paper's centre, y up), in drawing order, with
// the drawing's own pens, line types and layer states. Knows no toolkit; every picture of the
// project (SVG, PNG, the window's preview) is drawn from it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "jww/JwwUnit.h"
#include "jww/PointSweep.h"

namespace scene {

struct TPt {
  double x = 0, y = 0;
  bool operator==(const TPt&) const = default;
};

struct TRgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const TRgb&) const = default;
};

// A Windows colour value (0x00BBGGRR) as the drawing stores it.
TRgb FromColorRef(int32_t c);

struct TStroke {
  TRgb color;
  double width = 0.13;       // mm
  std::vector<double> dash;  // on, off, on, off … in mm; empty: continuous
  bool operator==(const TStroke&) const = default;
};

struct TPolyline {
  std::vector<TPt> pts;
  bool closed = false;
  TStroke stroke;
  bool operator==(const TPolyline&) const = default;
};

struct TFill {
  std::vector<TPt> pts;
  TRgb color;
  bool operator==(const TFill&) const = default;
};

// A line of text: `at` is the start of its base line, `angle` in degrees counter-clockwise.
// `length` is the base line's length as the drawing states it (0 when it states none), which
// a renderer fits the text to; sizes and spacing are in mm. `text` is what is drawn: the
// drawing's text without its control characters (a stored line break among them), which the
// document keeps as they are.
struct TLabel {
  TPt at;
  double angle = 0;
  double sizeX = 0, sizeY = 0, spacing = 0, length = 0;
  std::string text, font;
  TRgb color;
  bool operator==(const TLabel&) const = default;
};

// A point entity, and what the chosen sweep does to it.
struct TMarker {
  TPt at;
  bool temporary = false;
  bool removed = false;
  bool inBlock = false;      // drawn through a block insert
  bool ofDimension = false;  // a dimension's own point: never removed
  bool hiddenLayer = false;  // on a hidden layer: drawn only because the sweep removes it
  double radius = 0.2;       // mm, the pen's printed point radius
  TRgb color;
  bool operator==(const TMarker&) const = default;
};

using TPrimitive = std::variant<TPolyline, TFill, TLabel, TMarker>;

// The sweep the markers are tagged for; the default removes nothing, a drawing shown as it is.
using jww::TSweepChoice;

struct TScene {
  double paperWidth = 0, paperHeight = 0;  // mm; the paper spans ±width/2 × ±height/2
  TRgb background{255, 255, 255};
  std::vector<TPrimitive> items;  // in drawing order, block contents where they are inserted
  int64_t removedTemporary = 0, removedReal = 0, keptTemporary = 0, keptReal = 0;
  bool truncated = false;  // the primitive budget ran out (a pathological block nesting)
  bool operator==(const TScene&) const = default;
};

// A paper size of the drawing's header: its name as Jw_cad shows it, width and height in mm.
struct TPaper {
  const char* name;
  int width, height;
};
// The paper of a size code; unknown codes are A0.
TPaper PaperOf(int32_t nZumen);

// The scene of a loaded document. Nothing in the document changes.
TScene BuildScene(const jww::TJwwData& doc, const TSweepChoice& choice, size_t budget = 4'000'000);

}  // namespace scene
