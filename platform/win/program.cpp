#include "platform/win/wide.h"  // windows.h first: the shell header builds on it

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <iostream>
#include <streambuf>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace platform {

std::filesystem::path ProgramPath() {
  std::wstring buf(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);  // cut at the buffer's end: ask again with more room
  }
  if (buf.rfind(LR"(\\?\)", 0) == 0 && buf.rfind(LR"(\\?\UNC\)", 0) != 0) buf.erase(0, 4);
  return std::filesystem::path(buf);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(win::Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

namespace {

// Writes what the program prints in UTF-8 to a console as UTF-16, whole characters at a
// time, whatever code page the console has.
class ConsoleBuf : public std::streambuf {
 public:
  explicit ConsoleBuf(HANDLE h) : h_(h) { setp(buf_, buf_ + sizeof buf_); }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain(false)) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain(true) ? 0 : -1; }

 private:
  // Writes the buffer up to its last complete character; the rest waits for its bytes.
  bool Drain(bool all) {
    const size_t used = static_cast<size_t>(pptr() - pbase());
    size_t cut = used;
    if (!all) {
      size_t start = used;  // start of the last character
      while (start > 0 && used - start < 4 &&
             (static_cast<unsigned char>(buf_[start - 1]) & 0xC0) == 0x80)
        --start;
      if (start > 0) {
        const auto lead = static_cast<unsigned char>(buf_[start - 1]);
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (used - (start - 1) < need) cut = start - 1;
      }
    }
    const std::wstring w = win::Widen(std::string_view(buf_, cut));
    DWORD written = 0;
    const bool ok =
        w.empty() || ::WriteConsoleW(h_, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
    const size_t rest = used - cut;
    std::memmove(buf_, buf_ + cut, rest);
    setp(buf_, buf_ + sizeof buf_);
    pbump(static_cast<int>(rest));
    return ok;
  }

  HANDLE h_;
  char buf_[1024];
};

void Redirect(std::ostream& os, DWORD which) {
  HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !h || !::GetConsoleMode(h, &mode)) return;  // a file, a pipe
  static ConsoleBuf* bufs[2] = {};
  ConsoleBuf*& slot = bufs[which == STD_OUTPUT_HANDLE ? 0 : 1];
  if (!slot) slot = new ConsoleBuf(h);  // lives as long as the streams do
  os.flush();
  os.rdbuf(slot);
}

}  // namespace

void UseUtf8Console() {
  // For anything written past the streams, the console reads UTF-8 too.
  ::SetConsoleOutputCP(CP_UTF8);
  Redirect(std::cout, STD_OUTPUT_HANDLE);
  Redirect(std::cerr, STD_ERROR_HANDLE);
  std::cerr.setf(std::ios::unitbuf);
}

bool IsTerminal(std::FILE* stream) {
  return ::_isatty(::_fileno(stream)) != 0;
}

bool UserReadsJapanese() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

bool FileExists(const std::filesystem::path& p) {
  const DWORD attrs = ::GetFileAttributesW(win::SystemPath(p).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

TNameCheck CheckNewName(const std::filesystem::path& p) {
  // The limits of the file systems Windows writes to, whatever this one would do with them:
  // 255 UTF-16 units a name, and none of the characters Windows reserves.
  for (const std::filesystem::path& part : p.relative_path())
    if (part.native().size() > 255) return NameTooLong(p);
  const std::wstring name = p.filename().native();
  for (const wchar_t c : name)
    if (c < 32 || std::wcschr(L"<>:\"/\\|?*", c)) return NameNotAllowed(p);
  if (::GetFileAttributesW(win::SystemPath(p).c_str()) != INVALID_FILE_ATTRIBUTES)
    return {TNameCheck::State::Taken, {}};
  switch (const DWORD err = ::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {};
    case ERROR_FILENAME_EXCED_RANGE:
      return NameTooLong(p);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return NameNotAllowed(p);
    default:
      return NameUnusable(p, win::ErrorFrom(err));
  }
}

std::string MakeUniqueFolder(const std::string& parent, const std::string& prefix) {
  const std::string base = WithTrailingSeparator(parent) + prefix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = base + UniqueNamePart();
    if (::CreateDirectoryW(win::SystemPath(win::Widen(name)).c_str(), nullptr))
      return WithTrailingSeparator(name);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

bool RemoveEmptyFolder(const std::string& folder) {
  // A folder whose files have gone but which is marked read-only would not go otherwise.
  const std::wstring w = win::SystemPath(win::Widen(folder));
  ::SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::RemoveDirectoryW(w.c_str()) != 0;
}

std::string SystemTempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) return WithTrailingSeparator(".");
  return WithTrailingSeparator(win::Narrow(std::wstring_view(buf, n)));
}

}  // namespace platform
