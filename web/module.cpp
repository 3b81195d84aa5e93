// The page's way into the job: a drawing's bytes in, the swept drawing's bytes out, through
// the ordinary file code on Emscripten's memory file system. One drawing at a time; every
// file of it is gone again when the call returns, so a batch holds only the drawing at hand.
// The bytes are handed over as a file and the result taken as one (sweepFile, previewFile;
// the byte functions sweep and preview around them are in module-post.js): the drawing's
// bytes then never enter the module's memory, which keeps only the document being converted.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "jww/KeptDrawing.h"
#include "jww/PointSweep.h"
#include "scene/Picture.h"
#include "scene/Svg.h"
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

// A failure in both of the page's languages; `reason` is the English one the command line gives.
val Failure(const jww::TFailure& why) {
  val r = val::object();
  r.set("ok", false);
  r.set("reason", why.Text(jww::TLanguage::English));
  r.set("reasonJapanese", why.Text(jww::TLanguage::Japanese));
  return r;
}

val Failure(const std::string& internal) {
  return Failure(jww::TFailure{jww::TJwwErrorKind::Internal, internal});
}

bool ReadChoice(const std::string& points, const std::string& scope, bool allowNone,
                jww::TSweepChoice& choice) {
  using jww::TSweepPoints;
  if (points == "temporary")
    choice.points = TSweepPoints::Temporary;
  else if (points == "all")
    choice.points = TSweepPoints::All;
  else if (allowNone && points == "none")
    choice.points = TSweepPoints::None;
  else
    return false;
  if (scope != "blocks" && scope != "all") return false;
  choice.scope = scope == "blocks" ? jww::TSweepScope::Blocks : jww::TSweepScope::Whole;
  return true;
}

std::string ChoiceText(const std::string& points, const std::string& scope) {
  return "unknown choice: points " + points + ", scope " + scope;
}

val Removed(const worker::TJobResult& job) {
  val removed = val::object();
  removed.set("temporary", static_cast<double>(job.removed.Temporary()));
  removed.set("real", static_cast<double>(job.removed.Real()));
  removed.set("topLevel", static_cast<double>(job.removed.TopLevel()));
  removed.set("inBlocks", static_cast<double>(job.removed.InBlocks()));
  return removed;
}

// The drawing at kSource swept into kDestination, which the caller reads and removes; the
// source is removed here, whatever happens.
val SweepFile(const std::string& points, const std::string& scope) {
  std::error_code ec;
  jww::TSweepChoice choice;
  if (!ReadChoice(points, scope, false, choice)) {
    fs::remove(kSource, ec);
    return Failure(ChoiceText(points, scope));
  }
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
    return Failure(job.failure);
  }
  val r = val::object();
  r.set("ok", true);
  r.set("version", job.version);
  r.set("textForm", unicode ? "unicode" : "cp932");
  r.set("removed", Removed(job));
  return r;
}

// The picture of the drawing at kSource, which is removed, as SVG text: with the points the
// choice removes marked, or (points "none") as it is.
val PreviewFile(const std::string& points, const std::string& scope) {
  std::error_code ec;
  jww::TSweepChoice choice;
  if (!ReadChoice(points, scope, true, choice)) {
    fs::remove(kSource, ec);
    return Failure(ChoiceText(points, scope));
  }
  std::ostringstream svg;
  jww::TFailure failure;
  try {
    scene::TViewLoad loaded = scene::LoadForView(kSource, choice);
    if (loaded.scene)
      scene::WriteSvg(*loaded.scene, "Dotsweep", scene::SettingsText(choice), svg);
    else
      failure = loaded.failure;
  } catch (const std::exception& e) {
    failure = {jww::TJwwErrorKind::Internal, e.what()};
  }
  fs::remove(kSource, ec);
  if (failure) return Failure(failure);
  val r = val::object();
  r.set("ok", true);
  r.set("svg", svg.str());
  return r;
}

}  // namespace

EMSCRIPTEN_BINDINGS(dotsweep) {
  emscripten::function("sweepFile", &SweepFile);
  emscripten::function("previewFile", &PreviewFile);
}
