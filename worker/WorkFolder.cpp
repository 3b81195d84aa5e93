#include "worker/WorkFolder.h"

#include <filesystem>

#include "platform/paths.h"

namespace worker {

TWorkFolder TWorkFolder::Beside(const std::string& appPath) {
  TWorkFolder f;
  f.appPath_ = appPath;
  return f;
}

TWorkFolder TWorkFolder::Private() {
  TWorkFolder f;
  f.private_ = true;
  return f;
}

const std::string& TWorkFolder::Path() {
  if (!path_.empty() || tried_) return path_;
  tried_ = true;
  if (!private_) {
    const std::string temp = appPath_ + "TEMP";
    std::error_code ec;
    std::filesystem::create_directories(temp, ec);
    path_ = platform::MakeUniqueFolder(temp, "job-");
    if (!path_.empty()) {
      temp_ = temp;
      return path_;
    }
  }
  path_ = platform::MakeUniqueFolder(platform::SystemTempFolder(), "dotsweep-");
  return path_;
}

void TWorkFolder::Remove() {
  if (!path_.empty()) platform::RemoveEmptyFolder(path_);
  if (!temp_.empty()) platform::RemoveEmptyFolder(temp_);
  path_.clear();
  temp_.clear();
  tried_ = false;
}

}  // namespace worker
