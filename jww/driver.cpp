// FileIn and FileOut: the sections of a drawing in their order, one tag state across the
// entity list and the block definitions, and every failure ending in a Boolean result.
#include <optional>

#include "jww/internal.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace jww {
namespace {

// The start of the temporary name a save writes under: the destination's name, cut so that
// the whole temporary name stays well inside any file system's limit even when the
// destination's name is at that limit itself.
std::string TempStem(const std::filesystem::path& dest) {
  std::string name = dest.filename().string();
  if (name.size() > 32) {
    size_t cut = 32;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);  // on a character's boundary, so the name stays valid UTF-8
  }
  return "." + name + ".dotsweep";
}

}  // namespace

bool TJwwData::FileIn(const std::filesystem::path& FName) {
  const bool read = ReadDrawing(*this, FName, nullptr, nullptr);
  MakeBlockTree();
  return read;
}

bool TJwwData::FileIn(const std::filesystem::path& FName, std::vector<TJwwTracePoint>& trace) {
  const bool read = ReadDrawing(*this, FName, &trace, nullptr);
  MakeBlockTree();
  return read;
}

bool TJwwData::FileOut(const std::filesystem::path& FName, int32_t Ver, TJwwSaveMode mode) {
  return SaveDrawing(*this, FName, Ver, mode, nullptr);
}

bool ReadDrawing(TJwwData& doc, const std::filesystem::path& FName,
                 std::vector<TJwwTracePoint>* trace, std::shared_ptr<TJwwKept>* keep) {
  doc.DataInit();
  if (keep) keep->reset();
  return Guarded(doc, TJwwErrorKind::Read, [&] {
    std::error_code ec;
    auto f = std::make_shared<platform::File>(platform::File::OpenRead(FName, ec));
    if (!f->IsOpen()) ThrowIO(TJwwErrorKind::Open, ec.message());
    TJwwIn s(*f);
    s.trace = trace;
    s.Note("header");
    if (!doc.ReadHeader(s)) return false;
    // Records left in the file are found by where they start, which an entry holds in 31 bits.
    TJwwKept* kept = nullptr;
    if (keep && s.Size() <= 0x7FFFFFFFu) {
      *keep = std::make_shared<TJwwKept>();
      kept = keep->get();
      kept->file = f;
      kept->size = s.Size();
      std::error_code stampError;
      kept->modified = f->Modified(stampError);
      kept->ver = doc.Enthd.jwVer;
    }
    s.Note("entity count");

    uint16_t w = 0;
    if (s.Get(w) != sizeof w) ThrowIO(TJwwErrorKind::Truncated, "the file ends after the header");
    uint32_t count = w;
    if (w == 0xFFFF && s.Get(count) != sizeof count)
      ThrowIO(TJwwErrorKind::Truncated, "the file ends in the entity count");
    // Every object needs its tag and a record, and the block count follows the list.
    if (count > 0 && count - 1 > s.Remaining() / kMinObjectBytes)
      ThrowIO(TJwwErrorKind::TooLarge, "entity count " + std::to_string(count) +
                                           " is larger than the rest of the file could hold");
    doc.EntBlockDefN = doc.Enthd.n2 = 0;
    doc.Enthd.n1 = static_cast<int32_t>(count);
    s.tags = TJwwTagState{};
    ReadList(doc, s, count, TopList(doc), "entity list", kept, kept ? &kept->top : nullptr);
    s.Note("block definitions");
    ReadBlockDefs(doc, s, kept);
    // Any record, text or count of the two lists that the end of the file cut short makes
    // the drawing incomplete: nothing of it is to be written as if it were whole.
    if (s.RanShort()) ThrowIO(TJwwErrorKind::Truncated, "the file ends inside a list");
    s.Note("pictures");
    doc.ReadImageSection(s);
    Succeed(doc);
    return true;
  });
}

bool SaveDrawing(TJwwData& doc, const std::filesystem::path& FName, int32_t Ver, TJwwSaveMode mode,
                 const TJwwKept* kept) {
  namespace fs = std::filesystem;
  const fs::path folder = FName.has_parent_path() ? FName.parent_path() : fs::path(".");
  return Guarded(doc, TJwwErrorKind::Write, [&] {
    std::error_code ec;
    // Only something already there makes the name taken; a name the file system refuses
    // fails at once with its own reason, so no caller takes it for a lost race.
    const platform::TNameCheck name = platform::CheckNewName(FName);
    if (name.state == platform::TNameCheck::State::Refused)
      ThrowIO(TJwwErrorKind::Refused, name.why);
    if (mode == TJwwSaveMode::NoReplace && name.state == platform::TNameCheck::State::Taken)
      ThrowIO(TJwwErrorKind::Exists, "the destination exists");
    // The drawing is written beside its destination and appears there only when complete;
    // a failure at any point leaves neither it nor a temporary file.
    platform::PendingFile out = platform::PendingFile::Create(folder, TempStem(FName), ec);
    if (!out.IsOpen())
      ThrowIO(TJwwErrorKind::Open,
              "cannot create a file in " + folder.string() + ": " + ec.message());
    {
      TJwwOut s(out.file());
      doc.WriteHeader(s, Ver);
      s.tags = TJwwTagState{};
      const TBlockNumbers numbers(doc);
      std::optional<TKeptReader> reader;
      if (kept) reader.emplace(*kept);
      TKeptReader* keptReader = reader ? &*reader : nullptr;
      WriteList(doc, s, Ver, TopList(doc), false, numbers, keptReader, kept ? &kept->top : nullptr);
      WriteBlockDefs(doc, s, Ver, numbers, keptReader, kept);
      if (Ver >= 700) MarkPictures(doc, kept);
      WriteImages(doc, s, Ver);
      s.Flush();
    }
    if (!out.Commit(FName, mode == TJwwSaveMode::Replace, ec)) {
      if (ec == std::errc::file_exists) ThrowIO(TJwwErrorKind::Exists, "the destination exists");
      if (ec == std::errc::filename_too_long)
        ThrowIO(TJwwErrorKind::Refused, platform::NameTooLong(FName).why);
      ThrowIO(TJwwErrorKind::Write, "cannot move the drawing into place: " + ec.message());
    }
    Succeed(doc);
    return true;
  });
}

}  // namespace jww
