// One conversion: load a drawing, delete the chosen points, save it under a new name. The
// worker program and the command-line tool both run it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "jww/JwwUnit.h"
#include "jww/KeptDrawing.h"
#include "jww/PointSweep.h"
#include "platform/paths.h"

namespace worker {

// Points taken out of a drawing, by kind and by where they were.
struct TRemoved {
  int64_t topTemporary = 0, topReal = 0;      // in the drawing itself
  int64_t blockTemporary = 0, blockReal = 0;  // inside block definitions
  int64_t Temporary() const { return topTemporary + blockTemporary; }
  int64_t Real() const { return topReal + blockReal; }
  int64_t TopLevel() const { return topTemporary + topReal; }
  int64_t InBlocks() const { return blockTemporary + blockReal; }
  int64_t Total() const { return TopLevel() + InBlocks(); }
  bool operator==(const TRemoved&) const = default;
};

// The point deletion of the chosen points, inside the block definitions always and in the
// drawing itself when the choice reaches it. Points that belong to dimensions are never
// touched. Removal is by marking: the order entry gets kind 0 and the live count goes down;
// records stay where they are.
TRemoved Proc2a(jww::TJwwData& doc, jww::TSweepChoice choice);

// Empties a document together with the picture files its list names.
void JwwDataFree(jww::TJwwData& doc);
void JwwDataFree(jww::TKeptDrawing& drawing);

// Loads a drawing for the job: the signature and version check first, then the previous
// drawing and its picture files go, then the load and the unpacking of its pictures.
bool LoadDrawing(jww::TJwwData& doc, const std::filesystem::path& fn);
bool LoadDrawing(jww::TKeptDrawing& drawing, const std::filesystem::path& fn);

struct TJobResult {
  bool ok = false;
  jww::TFailure failure;  // why it failed
  // Why it failed, in words for people.
  std::string Reason() const { return failure.Text(); }
  int32_t version = 0;
  TRemoved removed;
  std::filesystem::path destination;  // what the save wrote, on success
};

// Readies a document for jobs: the library's default pen style and colour, the flags that
// keep pictures and skip the block tree, and `pictureFolder`, asked for the working folder
// the first time a drawing brings pictures.
void SetUpJobDocument(jww::TKeptDrawing& drawing, std::function<std::string()> pictureFolder);

// Asked for another destination when the save finds its name taken since it was chosen
// (another run writing into the same folder); an empty path, with the refusal, when there is
// none.
using TNextName = std::function<platform::TFreeName(const std::filesystem::path& taken)>;

// The job on a document readied by SetUpJobDocument. The destination is written in the
// source's version and never over an existing file; with `nextName`, a name taken meanwhile
// makes the same drawing go to the next name instead, a bounded number of times.
TJobResult RunJob(jww::TKeptDrawing& drawing, const std::filesystem::path& src,
                  const std::filesystem::path& dst, jww::TSweepChoice choice,
                  const TNextName& nextName = {});

// The job without its save: what a sweep of `src` would remove, with nothing written.
TJobResult DryRunJob(jww::TKeptDrawing& drawing, const std::filesystem::path& src,
                     jww::TSweepChoice choice);

}  // namespace worker
