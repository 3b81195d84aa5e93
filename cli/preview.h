// `dotsweep-cli preview`: a picture of a drawing on its paper with the points a sweep would
// remove marked; and the dry run of `sweep`, which reports them without writing anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "scene/Scene.h"

namespace cli {

struct PreviewOptions {
  jww::TSweepChoice choice{jww::TSweepPoints::All, jww::TSweepScope::Whole};
  std::filesystem::path output;  // .svg, or .png / .pdf where the build has cairo
};

// Whether PNG and PDF output are built in.
bool CanRenderRaster();

// Loads `file` and writes its preview; why not when it could not.
jww::TFailure Preview(const std::filesystem::path& file, const PreviewOptions& o);

}  // namespace cli
