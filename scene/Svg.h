// The picture as an SVG document, for the command line's previews and the page's.
#pragma once

#include <iosfwd>
#include <string>

#include "scene/Scene.h"

namespace scene {

// The scene as a standalone SVG document: the paper, the drawing, the removed points (one
// element of class "removed" each, "temporary" or "real" beside it) and a legend. Groups of
// class "paper", "drawing", "sweep" and "legend" let a page show parts of it.
void WriteSvg(const TScene& s, const std::string& title, const std::string& settings,
              std::ostream& out);

}  // namespace scene
