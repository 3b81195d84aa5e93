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

bool WriteWhole(const fs::path& path, const std::string& bytes, std::error_code& ec) {
  platform::File f = platform::File::CreateOrTruncate(path, ec);
  return f.IsOpen() && f.WriteAll(bytes.data(), bytes.size(), ec) && f.Close(ec);
}

bool ReadWhole(const fs::path& path, std::string& bytes, std::error_code& ec) {
  platform::File f = platform::File::OpenRead(path, ec);
  if (!f.IsOpen()) return false;
  bytes.resize(static_cast<size_t>(f.Size(ec)));
  return !ec && f.Read(bytes.data(), bytes.size(), ec) == bytes.size() && !ec;
}

val Failure(const std::string& reason) {
  val r = val::object();
  r.set("ok", false);
  r.set("reason", reason);
  return r;
}

// points: "temporary" or "all"; scope: "blocks" or "all" — the programs' two choices.
val Sweep(const std::string& bytes, const std::string& points, const std::string& scope) {
  if ((points != "temporary" && points != "all") || (scope != "blocks" && scope != "all"))
    return Failure("unknown choice: points " + points + ", scope " + scope);
  std::error_code ec;
  fs::create_directories(kFolder, ec);
  if (!WriteWhole(kSource, bytes, ec)) {
    fs::remove(kSource, ec);
    return Failure("cannot hold the drawing: " + ec.message());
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
  std::string swept;
  const bool read = job.ok && ReadWhole(kDestination, swept, ec);
  fs::remove(kDestination, ec);
  if (!job.ok) return Failure(job.Reason());
  if (!read) return Failure("cannot read the result back");
  val r = val::object();
  r.set("ok", true);
  // A copy the page owns: the module's memory may move as it grows.
  r.set("bytes", val::global("Uint8Array")
                     .new_(emscripten::typed_memory_view(
                         swept.size(), reinterpret_cast<const uint8_t*>(swept.data()))));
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
  emscripten::function("sweep", &Sweep);
}
