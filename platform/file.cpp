/*
 * Builds name parts for temporary files and sets PendingFile's lifetime rules: a move hands over
 * the temporary name and clears it in the source, so only the receiving object's Discard removes
 * the file.
 */
#include "platform/file.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace platform {

std::string UniqueNamePart() {
#ifdef _WIN32
  const unsigned long pid = ::GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
  // The stamp tells apart two processes that had the same number one after the other.
  static const unsigned long long stamp =
      static_cast<unsigned long long>(
          std::chrono::steady_clock::now().time_since_epoch().count()) >>
          4 &
      0xFFFFFFull;
  // Atomic, so threads asking at once still get different numbers.
  static std::atomic<unsigned> counter{0};
  char part[64];
  std::snprintf(part, sizeof part, "%lu-%llx-%u", pid, stamp, counter.fetch_add(1));
  return part;
}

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
    // This object's own temporary file is removed before it takes over the other's.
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
