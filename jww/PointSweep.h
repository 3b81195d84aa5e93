// Which points a sweep takes. The point deletion marks by it and the preview tags by it, so
// the picture and the written drawing never disagree.
#pragma once

#include <cstdint>

#include "jww/jwwtype.h"

namespace jww {

// Which points go.
enum class TSweepPoints : int8_t {
  None,       // none: a drawing shown as it is
  Temporary,  // "仮点だけ削除"
  All,        // "実点と仮点を削除": real and temporary points
};

// Where they go from.
enum class TSweepScope : int8_t {
  Blocks,  // "ブロック内のみ対象": inside block definitions only
  Whole,   // "全データ対象": the drawing itself and its block definitions
};

// The sweep a drawing gets, from the window's or the command line's choice to the job and the
// preview.
struct TSweepChoice {
  TSweepPoints points = TSweepPoints::None;
  TSweepScope scope = TSweepScope::Blocks;
  bool operator==(const TSweepChoice&) const = default;
};

// The choice as the settings file and the worker keep it: rg1 0 temporary points only, 1 real
// and temporary points, any other value (a file edited by hand) none; rg2 1 the whole drawing,
// any other value the block definitions only.
constexpr TSweepChoice ChoiceOfSettings(int32_t rg1, int32_t rg2) {
  return {rg1 == 0   ? TSweepPoints::Temporary
          : rg1 == 1 ? TSweepPoints::All
                     : TSweepPoints::None,
          rg2 == 1 ? TSweepScope::Whole : TSweepScope::Blocks};
}

inline bool SweepTakesPoint(const TEntJwwTen& point, TSweepChoice choice) {
  return choice.points == TSweepPoints::All ||
         (choice.points == TSweepPoints::Temporary && point.bKariten != 0);
}

inline bool SweepReachesTopLevel(TSweepChoice choice) {
  return choice.scope == TSweepScope::Whole;
}

}  // namespace jww
