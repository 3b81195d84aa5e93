#include "worker/Job.h"

#include "jww/PointSweep.h"
#include "platform/paths.h"

namespace worker {
namespace {

// Marks the chosen points of one list and brings its live point count in line.
void SweepList(std::vector<jww::TEntJwwNo>& order, int32_t len,
               const std::vector<jww::TEntJwwTen>& points, int32_t& liveCount, int32_t rg1,
               int64_t& temporary, int64_t& real) {
  int32_t left = 0;
  for (jww::TEntJwwNo& e : jww::OrderInUse(order, len)) {
    if (e.EntType != jww::kTen) continue;
    if (e.EntNo < 0 || static_cast<size_t>(e.EntNo) >= points.size()) {
      ++left;  // not ours to judge; the writer refuses such a list
      continue;
    }
    const bool isTemporary = points[e.EntNo].bKariten != 0;
    if (jww::SweepTakesPoint(points[e.EntNo], rg1)) {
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

TRemoved Proc2a(jww::TJwwData& doc, int32_t rg1, int32_t rg2) {
  TRemoved r;
  if (rg1 != 0 && rg1 != 1) return r;  // nothing chosen: every count stays as it is
  if (jww::SweepReachesTopLevel(rg2))
    SweepList(doc.EntNo, doc.Enthd.n1, doc.EntTen, doc.EntTenN, rg1, r.topTemporary, r.topReal);
  for (jww::TEntJwwBlockDef& d : jww::BlockDefs(doc))
    SweepList(d.mNo, d.N, d.mTen, d.mTenN, rg1, r.blockTemporary, r.blockReal);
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
               const std::filesystem::path& dst, int32_t rg1, int32_t rg2, bool save,
               const TNextName& nextName) {
  jww::TJwwData& doc = drawing.Doc;
  TJobResult r;
  if (!platform::FileExists(src)) {
    r.kind = jww::TJwwErrorKind::NoSuchFile;
    return r;
  }
  if (!platform::HasJwwExtension(src)) {
    r.kind = jww::TJwwErrorKind::NotJwwName;
    return r;
  }
  if (!LoadDrawing(drawing, src)) {
    r.kind = doc.LastErrorKind;
    r.detail = doc.LastErrorDetail;
    return r;
  }
  if (const std::string lost = LostPicture(drawing); !lost.empty()) {
    r.kind = jww::TJwwErrorKind::PictureLost;
    r.detail = lost;
    return r;
  }
  r.version = doc.Enthd.jwVer;
  // Delete.
  r.removed = Proc2a(doc, rg1, rg2);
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
      r.destination = to;
      return r;
    }
    r.kind = doc.LastErrorKind;
    r.detail = doc.LastErrorDetail;
    if (r.kind != jww::TJwwErrorKind::Exists || !nextName || lost == kMaxLostRaces) return r;
    platform::TFreeName other = nextName(to);
    if (other.path.empty()) {
      r.FailNaming(other);
      return r;
    }
    to = std::move(other.path);
  }
}

}  // namespace

TJobResult RunJob(jww::TKeptDrawing& drawing, const std::filesystem::path& src,
                  const std::filesystem::path& dst, int32_t rg1, int32_t rg2,
                  const TNextName& nextName) {
  return Job(drawing, src, dst, rg1, rg2, true, nextName);
}

TJobResult DryRunJob(jww::TKeptDrawing& drawing, const std::filesystem::path& src, int32_t rg1,
                     int32_t rg2) {
  return Job(drawing, src, {}, rg1, rg2, false, {});
}

}  // namespace worker
