#include "platform/file.h"

namespace platform {

PendingFile::~PendingFile() {
  Discard();
}

PendingFile::PendingFile(PendingFile&& o) noexcept
    : file_(std::move(o.file_)),
      folder_(std::move(o.folder_)),
      temp_(std::move(o.temp_)),
      stem_(std::move(o.stem_)) {
  o.temp_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& o) noexcept {
  if (this != &o) {
    Discard();
    file_ = std::move(o.file_);
    folder_ = std::move(o.folder_);
    temp_ = std::move(o.temp_);
    stem_ = std::move(o.stem_);
    o.temp_.clear();
  }
  return *this;
}

}  // namespace platform
