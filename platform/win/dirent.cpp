// The C runtime's folder listing, which every std::filesystem walk of the standard library is
// built on (directory_iterator, recursive_directory_iterator, remove_all).
//
// MinGW-w64's own _wopendir makes the folder's full path in a buffer of MAX_PATH characters
// and does not look whether that worked: for a folder whose path is longer, it lists
// whatever the buffer held before — the current folder, or a folder listed earlier. A walk
// then reports entries that are not there, misses those that are, and remove_all, which
// retries an entry until it is gone, never ends. These replace it (pulled in by name, as
// the UTF-8 conversions are) and list a folder of any path length through the "\\?\" form.
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/win/wide.h"

namespace {

struct TListing {
  HANDLE find = INVALID_HANDLE_VALUE;
  bool pending = false;  // `found` holds an entry not handed out yet
  WIN32_FIND_DATAW found{};
  _wdirent entry{};
};

int ErrnoOf(DWORD code) {
  const std::error_code ec = platform::win::ErrorFrom(code);
  return ec.category() == std::generic_category() ? ec.value() : EIO;
}

// The full path of `path` (resolved against the current folder and drive, "." and ".."
// gone), in the form a wide call takes at any length.
std::wstring FullPath(const wchar_t* path) {
  std::wstring full(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = ::GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return {};
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);  // too small: n is the size needed, with the terminating zero
  }
  return platform::win::SystemPath(std::filesystem::path(full));
}

}  // namespace

extern "C" _WDIR* _wopendir(const wchar_t* path) {
  if (!path) {
    errno = EFAULT;
    return nullptr;
  }
  if (!*path) {
    errno = ENOENT;
    return nullptr;
  }
  try {
    std::wstring folder = FullPath(path);
    if (folder.empty()) {
      errno = ErrnoOf(::GetLastError());
      return nullptr;
    }
    const DWORD attrs = ::GetFileAttributesW(folder.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
      errno = ErrnoOf(::GetLastError());
      return nullptr;
    }
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
      errno = ENOTDIR;
      return nullptr;
    }
    if (folder.back() != L'\\') folder += L'\\';
    folder += L'*';
    auto* listing = new TListing;
    listing->find = ::FindFirstFileExW(folder.c_str(), FindExInfoBasic, &listing->found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (listing->find != INVALID_HANDLE_VALUE) {
      listing->pending = true;
    } else if (const DWORD code = ::GetLastError(); code != ERROR_FILE_NOT_FOUND) {
      // Not found means empty: a drive's root has not even "." and "..".
      delete listing;
      errno = ErrnoOf(code);
      return nullptr;
    }
    return reinterpret_cast<_WDIR*>(listing);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return nullptr;
  }
}

// At the end, errno stays as it was: the caller tells the end from a failure by it.
extern "C" struct _wdirent* _wreaddir(_WDIR* dir) {
  auto* listing = reinterpret_cast<TListing*>(dir);
  if (!listing) {
    errno = EFAULT;
    return nullptr;
  }
  if (!listing->pending) {
    if (listing->find == INVALID_HANDLE_VALUE) return nullptr;
    if (!::FindNextFileW(listing->find, &listing->found)) {
      const DWORD code = ::GetLastError();
      ::FindClose(listing->find);
      listing->find = INVALID_HANDLE_VALUE;
      if (code != ERROR_NO_MORE_FILES) errno = ErrnoOf(code);
      return nullptr;
    }
  }
  listing->pending = false;
  // A name has at most 255 characters: both arrays hold it with its end.
  static_assert(sizeof listing->entry.d_name >= sizeof listing->found.cFileName);
  const size_t n = ::wcsnlen(listing->found.cFileName, MAX_PATH - 1);
  std::memcpy(listing->entry.d_name, listing->found.cFileName, n * sizeof(wchar_t));
  listing->entry.d_name[n] = L'\0';
  listing->entry.d_namlen = static_cast<unsigned short>(n);
  return &listing->entry;
}

extern "C" int _wclosedir(_WDIR* dir) {
  auto* listing = reinterpret_cast<TListing*>(dir);
  if (!listing) {
    errno = EFAULT;
    return -1;
  }
  if (listing->find != INVALID_HANDLE_VALUE) ::FindClose(listing->find);
  delete listing;
  return 0;
}
