// Files through the wide system calls, with the sharing modes the callers ask for: a reader
// lets other readers in and keeps writers out; a new file is the writer's alone.
#include <string>

#include "platform/file.h"
#include "platform/win/wide.h"

namespace platform {
namespace {

HANDLE H(File::Native fd) {
  return reinterpret_cast<HANDLE>(fd);
}
File::Native Fd(HANDLE h) {
  return reinterpret_cast<File::Native>(h);
}

HANDLE Open(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition,
            std::error_code& ec) {
  ec.clear();
  HANDLE h = ::CreateFileW(win::SystemPath(path).c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) ec = win::LastError();
  return h;
}

}  // namespace

File::~File() {
  if (fd_ != -1) ::CloseHandle(H(fd_));
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ != -1) ::CloseHandle(H(fd_));
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File File::OpenRead(const std::filesystem::path& path, std::error_code& ec) {
  const DWORD attrs = ::GetFileAttributesW(win::SystemPath(path).c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return File();
  }
  HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, ec);
  if (h == INVALID_HANDLE_VALUE) return File();
  if (::GetFileType(h) != FILE_TYPE_DISK) {  // a pipe, a console, a device such as NUL
    ::CloseHandle(h);
    ec = std::make_error_code(std::errc::invalid_argument);
    return File();
  }
  return File(Fd(h));
}

File File::CreateNew(const std::filesystem::path& path, std::error_code& ec) {
  HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_NEW, ec);
  return h == INVALID_HANDLE_VALUE ? File() : File(Fd(h));
}

File File::CreateOrTruncate(const std::filesystem::path& path, std::error_code& ec) {
  HANDLE h = Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, ec);
  return h == INVALID_HANDLE_VALUE ? File() : File(Fd(h));
}

namespace {

// A new file with a unique name in `folder`, made with `access`.
HANDLE OpenTemp(const std::filesystem::path& folder, const std::string& stem, DWORD access,
                std::filesystem::path& created, std::error_code& ec) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = "-" + UniqueNamePart() + ".tmp";
    std::filesystem::path candidate = folder / win::Widen(stem + suffix);
    HANDLE h = Open(candidate, access, 0, CREATE_NEW, ec);
    if (h != INVALID_HANDLE_VALUE) {
      created = candidate;
      return h;
    }
    if (ec != std::errc::file_exists) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// Marks the open file to be deleted when its last handle closes, or takes the mark back.
bool SetDeleteOnClose(HANDLE h, bool del) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = del ? TRUE : FALSE;
  return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

}  // namespace

File File::CreateTemp(const std::filesystem::path& folder, const std::string& stem,
                      std::filesystem::path& created, std::error_code& ec) {
  HANDLE h = OpenTemp(folder, stem, GENERIC_WRITE, created, ec);
  return h == INVALID_HANDLE_VALUE ? File() : File(Fd(h));
}

size_t File::Read(void* dst, size_t n, std::error_code& ec) {
  ec.clear();
  size_t done = 0;
  auto* p = static_cast<unsigned char*>(dst);
  while (done < n) {
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(H(fd_), p + done, ask, &got, nullptr)) {
      ec = win::LastError();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

size_t File::ReadAt(uint64_t offset, void* dst, size_t n, std::error_code& ec) {
  ec.clear();
  size_t done = 0;
  auto* p = static_cast<unsigned char*>(dst);
  while (done < n) {
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    const uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!::ReadFile(H(fd_), p + done, ask, &got, &where)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      ec = win::LastError();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool File::WriteAll(const void* src, size_t n, std::error_code& ec) {
  ec.clear();
  size_t done = 0;
  const auto* p = static_cast<const unsigned char*>(src);
  while (done < n) {
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(H(fd_), p + done, ask, &put, nullptr)) {
      ec = win::LastError();
      return false;
    }
    if (put == 0) {
      ec = std::make_error_code(std::errc::no_space_on_device);
      return false;
    }
    done += put;
  }
  return true;
}

bool File::Sync(std::error_code& ec) {
  ec.clear();
  if (!::FlushFileBuffers(H(fd_))) {
    ec = win::LastError();
    return false;
  }
  return true;
}

bool File::Close(std::error_code& ec) {
  ec.clear();
  if (fd_ == -1) return true;
  const BOOL ok = ::CloseHandle(H(fd_));
  fd_ = -1;
  if (!ok) {
    ec = win::LastError();
    return false;
  }
  return true;
}

uint64_t File::Size(std::error_code& ec) const {
  ec.clear();
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(H(fd_), &size)) {
    ec = win::LastError();
    return 0;
  }
  return static_cast<uint64_t>(size.QuadPart);
}

uint64_t File::Modified(std::error_code& ec) const {
  ec.clear();
  FILETIME written{};
  if (!::GetFileTime(H(fd_), nullptr, nullptr, &written)) {
    ec = win::LastError();
    return 0;
  }
  return (uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

// Windows has no unnamed files: the drawing is written under a temporary name beside its
// destination, flushed to the disk, and then moved to its name. While it is written the file
// is marked for deletion, so that the system removes it should the process be killed; the
// mark is taken back only just before the move.
void PendingFile::Discard() {
  if (temp_.empty()) return;
  std::error_code ignored;
  file_.Close(ignored);
  ::DeleteFileW(win::SystemPath(temp_).c_str());
}

PendingFile PendingFile::Create(const std::filesystem::path& folder, const std::string& stem,
                                std::error_code& ec, bool /*unnamed*/) {
  ec.clear();
  PendingFile p;
  p.folder_ = folder;
  p.stem_ = stem;
  HANDLE h = OpenTemp(folder, stem, GENERIC_WRITE | DELETE, p.temp_, ec);
  if (h == INVALID_HANDLE_VALUE) return PendingFile();
  p.file_ = File(Fd(h));
  SetDeleteOnClose(h, true);  // best effort: where the system refuses, a kill leaves the file
  return p;
}

bool PendingFile::Commit(const std::filesystem::path& dest, bool replace, std::error_code& ec) {
  ec.clear();
  if (temp_.empty()) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  // Should the mark stay, the file goes at the close and the move below fails: no false success.
  SetDeleteOnClose(H(file_.Descriptor()), false);
  if (!file_.Sync(ec) || !file_.Close(ec)) return false;
  const bool ok = replace ? RenameReplace(temp_, dest, ec) : RenameNoReplace(temp_, dest, ec);
  if (ok) temp_.clear();
  return ok;
}

namespace {

bool Move(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags,
          std::error_code& ec) {
  ec.clear();
  if (!::MoveFileExW(win::SystemPath(from).c_str(), win::SystemPath(to).c_str(),
                     flags | MOVEFILE_WRITE_THROUGH)) {
    ec = win::LastError();
    return false;
  }
  return true;
}

}  // namespace

bool RenameReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& ec) {
  return Move(from, to, MOVEFILE_REPLACE_EXISTING, ec);
}

// Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name in the same step.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec) {
  return Move(from, to, 0, ec);
}

}  // namespace platform
