// The preview of a converted drawing in the Windows window: the source with the points the
// sweep removes marked, beside the written result, each pane drawn with GDI+ from the
// drawing's scene. The wheel zooms at the cursor, dragging pans, a double click fits the
// paper again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Picture.h"

namespace frontend::win {

// Opens a preview window and returns at once; the window lives on the calling thread's
// message loop until it is closed or `owner` is destroyed. `source` and `result` are UTF-8
// paths; `result` empty or unreadable shows the source alone, with a note. `choice` is the
// sweep the result was made with.
void OpenPreviewWindow(HWND owner, const std::string& source, const std::string& result,
                       scene::TSweepChoice choice);

// Where a pane shows its paper: pixels per paper millimetre and the pixel the paper's centre
// falls on (y down, as on the screen).
using scene::TPixel;
using scene::TView;

// The paper whole and centred in a pane of width × height pixels, with a narrow margin.
TView FitView(const scene::TScene& s, int width, int height);
// Zoomed by `factor` about the pane pixel `at`, which keeps showing the same paper point.
TView ZoomAt(const TView& v, TPixel at, double factor);
TPixel ToPane(const TView& v, const scene::TPt& p);

// A pane's picture, pixel by pixel, as 0xAARRGGBB rows from the top.
struct TImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  scene::TRgb At(int x, int y) const;
};

// Draws the scene as a pane of width × height pixels shows it with view `v`, without a
// window: what the window paints, for checking the drawing itself.
TImage RenderScene(const scene::TScene& s, const TView& v, int width, int height);

}  // namespace frontend::win
