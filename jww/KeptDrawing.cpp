/*
 * Loads a drawing while leaving some records in the open file, saves it with their kept order, and
 * can rebuild the whole document. The kept record from ReadDrawing drives block marking, saving,
 * picture marking and decoding.
 */
#include "jww/KeptDrawing.h"

#include "jww/internal.h"

namespace jww {

bool TKeptDrawing::FileIn(const std::filesystem::path& FName) {
  kept_.reset();  // lets the last file go before the next is opened
  std::shared_ptr<TJwwKept> kept;
  const bool read = ReadDrawing(Doc, FName, nullptr, &kept);
  // Without a kept record, Doc holds the whole drawing, so the ordinary block tree applies.
  if (kept)
    MarkBlocksInUse(Doc, kept.get());
  else
    Doc.MakeBlockTree();
  kept_ = std::move(kept);
  return read;
}

bool TKeptDrawing::FileOut(const std::filesystem::path& FName, int32_t Ver, TJwwSaveMode mode) {
  return SaveDrawing(Doc, FName, Ver, mode, kept_.get());
}

bool TKeptDrawing::Decode(TJwwData& full) const {
  full = Doc;
  if (!kept_) return true;
  return Guarded(full, TJwwErrorKind::Read, [&] {
    TKeptReader reader(*kept_);
    DecodeKeptList(reader, kept_->top, TopList(full));
    const auto defs = BlockDefs(full);
    // Definitions added after the load have no kept list, so bounding by both sizes skips them.
    for (size_t k = 0; k < defs.size() && k < kept_->defs.size(); ++k)
      DecodeKeptList(reader, kept_->defs[k], DefList(defs[k]));
    full.MakeBlockTree();
    Succeed(full);
    return true;
  });
}

void TKeptDrawing::BindImageMark() {
  MarkPictures(Doc, kept_.get());
}

void TKeptDrawing::DataFree() {
  Doc.DataFree();
  kept_.reset();
}

}  // namespace jww
