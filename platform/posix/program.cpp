#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

bool FileExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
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
