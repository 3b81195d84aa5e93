#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/paths.h"
#include "platform/program.h"

namespace platform {

std::filesystem::path ProgramPath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}  // terminals here take UTF-8 as it is

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) != 0;
}

bool UserReadsJapanese() {
  // The first of them that is set and not empty names the locale, as for every program's
  // messages; "ja", "ja_JP.UTF-8" and "ja_JP.eucJP" are all Japanese.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return value[0] == 'j' && value[1] == 'a' &&
             (!value[2] || value[2] == '_' || value[2] == '.' || value[2] == '@');
  }
  return false;
}

bool FileExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

TNameCheck CheckNewName(const std::filesystem::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0) return {TNameCheck::State::Taken, {}};
  const int err = errno;
  if (err == ENAMETOOLONG) return NameTooLong(p);
  if (err != ENOENT) return NameUnusable(p, std::error_code(err, std::generic_category()));
  // A folder on the way that is still to be made ends the look-up before the names after it
  // are measured: those are measured here against the nearest existing folder's limit.
  std::filesystem::path existing = p.parent_path();
  std::vector<std::string> missing{p.filename().string()};
  while (!existing.empty() && ::stat(existing.c_str(), &st) != 0) {
    missing.push_back(existing.filename().string());
    if (existing == existing.parent_path()) break;
    existing = existing.parent_path();
  }
  const long limit = ::pathconf(existing.empty() ? "." : existing.c_str(), _PC_NAME_MAX);
  for (const std::string& name : missing)
    if (name.size() > static_cast<size_t>(limit > 0 ? limit : NAME_MAX)) return NameTooLong(p);
  return {};
}

std::string MakeUniqueFolder(const std::string& parent, const std::string& prefix) {
  std::string templ = WithTrailingSeparator(parent) + prefix + "XXXXXX";
  if (!::mkdtemp(templ.data())) return {};
  return templ + "/";
}

bool RemoveEmptyFolder(const std::string& folder) {
  return ::rmdir(folder.c_str()) == 0;
}

std::string SystemTempFolder() {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  return WithTrailingSeparator(base);
}

}  // namespace platform
