// Large drawings for the benchmarks, made with the project's own writer.
#pragma once

#include <cstddef>
#include <string>

#include "jww/JwwUnit.h"

namespace bench {

// A drawing of about `entities` mixed entities: lines, arcs, points (half of them
// temporary), Japanese and Latin texts, dimensions, solids and block inserts, with block
// definitions that hold points and nested inserts. From version 700, when `pictureFolder` is
// given, three embedded pictures referenced by texts, their files written into that folder.
jww::TJwwData Generate(size_t entities, int version, const std::string& pictureFolder = {});

// The heavy mix: about `entities` entities of which 21 % lines, 14 % arcs, 29 % points, 14 %
// texts (mostly Japanese), 7 % dimensions, 7 % solids and 7 % inserts, and five block
// definitions that hold 0.266 more points per entity. From version 700, when `pictureFolder`
// is given, one embedded picture referenced by a text.
jww::TJwwData GenerateHeavy(size_t entities, int version, const std::string& pictureFolder = {});

// A real drawing's own entities repeated side by side until the drawing order holds about
// `entities` of them; its block definitions and settings are kept as they are.
jww::TJwwData Tile(const jww::TJwwData& source, size_t entities);

}  // namespace bench
