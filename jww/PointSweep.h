// Which points a sweep takes. The point deletion marks by it and the preview tags by it, so
// the picture and the written drawing never disagree.
#pragma once

#include <cstdint>

#include "jww/jwwtype.h"

namespace jww {

// rg1: 0 temporary points only, 1 real and temporary points; any other value takes none.
inline bool SweepTakesPoint(const TEntJwwTen& point, int32_t rg1) {
  return rg1 == 1 || (rg1 == 0 && point.bKariten != 0);
}

// rg2: 1 the whole drawing; anything else the block definitions only.
inline bool SweepReachesTopLevel(int32_t rg2) {
  return rg2 == 1;
}

}  // namespace jww
