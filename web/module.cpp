// The page's way into the job: a drawing's bytes in, the swept drawing's bytes out, through
// the ordinary file code on Emscripten's memory file system. One drawing at a time; every
// file of it is gone again when the call returns, so a batch holds only the drawing at hand.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "jww/KeptDrawing.h"
#include "jww/PointSweep.h"
#include "platform/file.h"
#include "worker/Job.h"
#include "worker/WorkFolder.h"

namespace {

namespace fs = std::filesystem;
using emscripten::val;

const fs::path kFolder = "/drawing";
const fs::path kSource = kFolder / "in.jww";
const fs::path kDestination = kFolder / "out.jww";

// The module's one drawing, readied once, with the folder its pictures go to.
struct TModuleDrawing {
  worker::TWorkFolder pictures = worker::TWorkFolder::Private();
  jww::TKeptDrawing drawing;
  TModuleDrawing() {
    worker::SetUpJobDocument(drawing, [this] { return pictures.Path(); });
  }
};

jww::TKeptDrawing& Drawing() {
  static TModuleDrawing module;
  return module.drawing;
}

val Failure(const std::string& reason) {
  val r = val::object();
  r.set("ok", false);
  r.set("reason", reason);
  return r;
}

// The job on the drawing the page's side of the module wrote to kSource (module-post.js): the
// source is gone afterwards, the result waits at kDestination for that side to take.
// points: "temporary" or "all"; scope: "blocks" or "all" — the programs' two choices.
val SweepFile(const std::string& points, const std::string& scope) {
  std::error_code ec;
  if ((points != "temporary" && points != "all") || (scope != "blocks" && scope != "all")) {
    fs::remove(kSource, ec);
    return Failure("unknown choice: points " + points + ", scope " + scope);
  }
  const jww::TSweepChoice choice{
      points == "temporary" ? jww::TSweepPoints::Temporary : jww::TSweepPoints::All,
      scope == "blocks" ? jww::TSweepScope::Blocks : jww::TSweepScope::Whole};
  jww::TKeptDrawing& drawing = Drawing();
  worker::TJobResult job;
  try {
    job = worker::RunJob(drawing, kSource, kDestination, choice);
  } catch (const std::exception& e) {
    job = {};
    job.failure = {jww::TJwwErrorKind::Internal, e.what()};
  }
  const bool unicode = drawing.Doc.StrForm == jww::TJwwTextForm::Unicode;
  worker::JwwDataFree(drawing);
  fs::remove(kSource, ec);
  if (!job.ok) {
    fs::remove(kDestination, ec);
    return Failure(job.Reason());
  }
  val r = val::object();
  r.set("ok", true);
  r.set("version", job.version);
  r.set("textForm", unicode ? "unicode" : "cp932");
  val removed = val::object();
  removed.set("temporary",
              static_cast<double>(job.removed.topTemporary + job.removed.blockTemporary));
  removed.set("real", static_cast<double>(job.removed.topReal + job.removed.blockReal));
  removed.set("topLevel", static_cast<double>(job.removed.topTemporary + job.removed.topReal));
  removed.set("inBlocks", static_cast<double>(job.removed.blockTemporary + job.removed.blockReal));
  r.set("removed", removed);
  return r;
}

}  // namespace

EMSCRIPTEN_BINDINGS(dotsweep) {
  emscripten::function("sweepFile", &SweepFile);
}
