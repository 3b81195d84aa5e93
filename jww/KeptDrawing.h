// TKeptDrawing: a drawing loaded for conversion, which reads the points and saves.
#pragma once

#include <filesystem>
#include <memory>

#include "jww/JwwUnit.h"

namespace jww {

struct TJwwKept;

// A drawing loaded for conversion. Most of a large drawing's load would otherwise be the first
// touch of the memory its records take, so its load decodes only what a conversion reads: the
// header, the settings tables, the points, the block definitions and the pictures go into Doc,
// and the lines, arcs, texts, dimensions, solids and inserts stay in the file, which stays open
// until the next load or DataFree. Doc is a whole document in its own right: its order lists
// list the points it holds, its counts count them. The drawing keeps each list's full order
// itself, and its save writes that order: the records left in the file as they read back, the
// entries of Doc's lists as Doc holds them then (so points dropped in Doc are left out), and
// entries added to Doc's lists after the load at the end of their list.
class TKeptDrawing {
 public:
  // As TJwwData::FileIn and FileOut, their failures in Doc.LastError.
  // Marks the block definitions in use, as a load of TJwwData does; the block tree stays empty,
  // as Doc holds no insert. A file too large to find its records in by 31-bit offsets is
  // decoded whole into Doc.
  bool FileIn(const std::filesystem::path& FName);
  // Fails, leaving no file, when the source changed on disk since the load.
  bool FileOut(const std::filesystem::path& FName, int32_t Ver,
               TJwwSaveMode mode = TJwwSaveMode::Replace);

  // The whole drawing as a TJwwData: Doc with the records left in the file read back in their
  // places, as a plain FileIn of the file would hold it after the same changes to Doc's
  // points. False, with the reason in full.LastError, when they cannot be read back.
  bool Decode(TJwwData& full) const;

  // TJwwData::BindImageMark over the whole drawing, the texts left in the file included.
  void BindImageMark();

  // Empties Doc and lets the file go.
  void DataFree();

  TJwwData Doc;

 private:
  // Shared by copies, which read the same file.
  std::shared_ptr<const TJwwKept> kept_;  // none while nothing is left in a file
};

}  // namespace jww
