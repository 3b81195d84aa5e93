#include "worker/Job.h"

#include "jww/PointSweep.h"
#include "platform/paths.h"

namespace worker {
namespace {

// Marks the chosen points of one list and brings its live point count in line.
void SweepList(std::vector<jww::TEntJwwNo>& order, int32_t len,
               const std::vector<jww::TEntJwwTen>& points, int32_t& liveCount,
               jww::TSweepChoice choice, int64_t& temporary, int64_t& real) {
  int32_t left = 0;
  for (jww::TEntJwwNo& e : jww::OrderInUse(order, len)) {
    if (e.EntType != jww::kTen) continue;
    if (e.EntNo < 0 || static_cast<size_t>(e.EntNo) >= points.size()) {
      ++left;  // not ours to judge; the writer refuses such a list
      continue;
    }
    const bool isTemporary = points[e.EntNo].bKariten != 0;
    if (jww::SweepTakesPoint(points[e.EntNo], choice)) {
      e.EntType = jww::kDropped;
      ++(isTemporary ? temporary : real);
    } else {
      ++left;
    }
  }
  // The count is that of the point entries left in the list, which is what the writer
  // announces; it equals the count of kept records in a freshly loaded drawing.
  liveCount = left;
}

// A picture some text references whose file the load could not make in the working folder
// (a full disk there): the save would leave it out without a word, so the job must not run.
std::string LostPicture(jww::TKeptDrawing& drawing) {
  const jww::TJwwData& doc = drawing.Doc;
  if (!doc.BindImageExp) return {};
  drawing.BindImageMark();
  for (const jww::TBindImageType& img : doc.BindImage)
    if (img.exf && !img.Fname.empty() && img.Fsize > 0 &&
        !platform::FileExists(doc.BindImagePath(img.Fname)))
      return img.Fname;
  return {};
}

}  // namespace

TRemoved Proc2a(jww::TJwwData& doc, jww::TSweepChoice choice) {
  TRemoved r;
  // Nothing chosen: every count stays as it is.
  if (choice.points == jww::TSweepPoints::None) return r;
  if (jww::SweepReachesTopLevel(choice))
    SweepList(doc.EntNo, doc.Enthd.n1, doc.EntTen, doc.EntTenN, choice, r.topTemporary, r.topReal);
  for (jww::TEntJwwBlockDef& d : jww::BlockDefs(doc))
    SweepList(d.mNo, d.N, d.mTen, d.mTenN, choice, r.blockTemporary, r.blockReal);
  return r;
}

void JwwDataFree(jww::TJwwData& doc) {
  doc.BindImageDeleteGzFile();
  doc.BindImageDeleteNonGzFile();
  doc.DataFree();
  doc.BindImageInit();
}

void JwwDataFree(jww::TKeptDrawing& drawing) {
  JwwDataFree(drawing.Doc);
  drawing.DataFree();
}

namespace {

// LoadDrawing of either document: `doc` is the one `drawing` loads into.
template <class Drawing>
bool Load(Drawing& drawing, jww::TJwwData& doc, const std::filesystem::path& fn) {
  if (!doc.FileCheck(fn)) return false;
  JwwDataFree(drawing);
  if (!drawing.FileIn(fn)) return false;
  doc.BindImageExplode();
  return true;
}

}  // namespace

bool LoadDrawing(jww::TJwwData& doc, const std::filesystem::path& fn) {
  return Load(doc, doc, fn);
}

bool LoadDrawing(jww::TKeptDrawing& drawing, const std::filesystem::path& fn) {
  return Load(drawing, drawing.Doc, fn);
}

void SetUpJobDocument(jww::TKeptDrawing& drawing, std::function<std::string()> pictureFolder) {
  jww::SetDefaultPenStyle(1);
  jww::SetDefaultPenColor(1);
  jww::TJwwData& doc = drawing.Doc;
  doc.BindImageExp = true;
  doc.BindImageExr = true;
  doc.KeepBlockTree = false;  // the job reads the definitions' marks, never the tree
  // Made only when a drawing brings pictures.
  doc.BindImageFolderOnDemand = std::move(pictureFolder);
}

namespace {

// Each lost race is another run's finished save of that very name; this many in a row says
// the names are not being taken by saves, and the drawing fails instead of going on.
constexpr int kMaxLostRaces = 100;

TJobResult Job(jww::TKeptDrawing& drawing, const std::filesystem::path& src,
               const std::filesystem::path& dst, jww::TSweepChoice choice, bool save,
               const TNextName& nextName) {
  jww::TJwwData& doc = drawing.Doc;
  TJobResult r;
  if (!platform::FileExists(src)) {
    r.failure = {jww::TJwwErrorKind::NoSuchFile, {}};
    return r;
  }
  if (!platform::HasJwwExtension(src)) {
    r.failure = {jww::TJwwErrorKind::NotJwwName, {}};
    return r;
  }
  if (!LoadDrawing(drawing, src)) {
    r.failure = doc.LastError;
    return r;
  }
  if (const std::string lost = LostPicture(drawing); !lost.empty()) {
    r.failure = {jww::TJwwErrorKind::PictureLost, lost};
    return r;
  }
  r.version = doc.Enthd.jwVer;
  // Delete.
  r.removed = Proc2a(doc, choice);
  if (!save) {
    r.ok = true;
    return r;
  }
  // Save: the document still holds the swept drawing after a save that lost its name, so
  // the next name is written from it without loading the drawing again.
  doc.SetFileOutOption(0);
  std::filesystem::path to = dst;
  for (int lost = 0;; ++lost) {
    if (drawing.FileOut(to, doc.Enthd.jwVer, jww::TJwwSaveMode::NoReplace)) {
      r.ok = true;
      r.failure = {};  // a name lost to another run on the way is no failure of this one
      r.destination = to;
      return r;
    }
    r.failure = doc.LastError;
    if (r.failure.kind != jww::TJwwErrorKind::Exists || !nextName || lost == kMaxLostRaces)
      return r;
    platform::TFreeName other = nextName(to);
    if (other.path.empty()) {
      r.failure = jww::NamingFailure(other.refused);
      return r;
    }
    to = std::move(other.path);
  }
}

}  // namespace

TJobResult RunJob(jww::TKeptDrawing& drawing, const std::filesystem::path& src,
                  const std::filesystem::path& dst, jww::TSweepChoice choice,
                  const TNextName& nextName) {
  return Job(drawing, src, dst, choice, true, nextName);
}

TJobResult DryRunJob(jww::TKeptDrawing& drawing, const std::filesystem::path& src,
                     jww::TSweepChoice choice) {
  return Job(drawing, src, {}, choice, false, {});
}

}  // namespace worker
