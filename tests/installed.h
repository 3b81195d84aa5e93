// A copy of the built worker DotsweepSub in a scratch folder of its own, started as the window
// starts it: by the command line the window builds, optionally under the fault tests' limits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#ifndef _WIN32
#include "tests/faults.h"
#endif
#include "tests/support.h"

namespace testsupport {

struct TInstalledWorker {
  ScratchDir dir;
  std::filesystem::path app = dir / "app", work = dir / "work";
  std::filesystem::path exe = app / std::filesystem::path(DOTSWEEP_SUB).filename();

  // app/ with the worker and no settings file, and an empty work/.
  TInstalledWorker();
  // The settings file beside the worker, with the window's defaults but for which points
  // (`rg1`) and where (`rg2`).
  void WriteSettings(int rg1, int rg2) const;
  std::filesystem::path SettingsFile() const { return app / "Dotsweep.dat"; }
  // A folder in the scratch folder, made when missing.
  std::filesystem::path Folder(const std::string& name) const;

  // The window's command line for a job, launched now.
  std::string CommandLine(const std::filesystem::path& src, const std::filesystem::path& dst) const;
  // Started as the window starts it, its standard error read by the caller.
  platform::Process Start(const std::filesystem::path& src, const std::filesystem::path& dst) const;
  // A whole run; returns the reason the worker gave on its standard error, empty when none.
  std::string Run(const std::filesystem::path& src, const std::filesystem::path& dst) const;
  // Started in a child under `limits`, with `environment` overriding the caller's variables
  // ("NAME=value"); returns the child's id.
#ifndef _WIN32  // file size limits are a POSIX facility
  pid_t StartLimited(const std::filesystem::path& src, const std::filesystem::path& dst,
                     const Limits& limits, const std::vector<std::string>& environment = {}) const;
#endif
  // Whether the worker's working folder is gone again.
  bool Clean() const {
    return !std::filesystem::exists(app / "TEMP");
  }
};

}  // namespace testsupport
