/*
 * Sets up a private copy of the built worker under a scratch folder and runs it the way the front
 * end does. The constructor makes app/ and work/ and copies the worker binary into app/.
 * WriteSettings puts a settings file there. CommandLine builds the line through
 * frontend::WorkerCommandLine, using the current day count. Start launches that line, and Run
 * waits for it to finish and returns its trimmed standard error. On POSIX, StartLimited splits the
 * same line into argv and runs it in a child under resource limits, with a merged environment.
 */
#include "tests/installed.h"

#include <cstring>
#include <stdexcept>

#include "frontend/Batch.h"
#include "platform/daycount.h"
#include "settings/DatFile.h"

#include "platform/paths.h"

#ifndef _WIN32
#include <unistd.h>
extern char** environ;
#endif

namespace testsupport {
namespace fs = std::filesystem;

TInstalledWorker::TInstalledWorker() {
  fs::create_directories(app);
  fs::create_directories(work);
  // With default options, copy_file throws if exe already exists.
  fs::copy_file(DOTSWEEP_SUB, exe);
}

void TInstalledWorker::WriteSettings(int rg1, int rg2) const {
  settings::TDotsweepSettings s =
      settings::FrontEndDefaults(platform::WithTrailingSeparator(app.string()));
  s.rg1 = rg1;
  s.rg2 = rg2;
  // Throws, so a test stops at once instead of running the worker without its settings.
  if (!settings::WriteDatFile(SettingsFile(), s))
    throw std::runtime_error("cannot write " + SettingsFile().string());
}

fs::path TInstalledWorker::Folder(const std::string& name) const {
  fs::path p = dir / name;
  // create_directories does nothing for an existing folder, so repeated calls with one name return
  // the same path.
  fs::create_directories(p);
  return p;
}

std::string TInstalledWorker::CommandLine(const fs::path& src, const fs::path& dst) const {
  return frontend::WorkerCommandLine(platform::WithTrailingSeparator(app.string()),
                                     frontend::CallerName((app / "Dotsweep").string()),
                                     frontend::DayCountText(platform::DayCountNow(), "."),
                                     src.string(), dst.string());
}

platform::Process TInstalledWorker::Start(const fs::path& src, const fs::path& dst) const {
  std::error_code ec;
  platform::Process p = platform::Process::Start(CommandLine(src, dst), ec, true);
  if (!p.Started()) throw std::runtime_error("cannot start " + exe.string() + ": " + ec.message());
  return p;
}

std::string TInstalledWorker::Run(const fs::path& src, const fs::path& dst) const {
  platform::Process p = Start(src, dst);
  WaitForEnd(p, "the worker converting " + src.string());
  std::string reason = p.Errors();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return reason;
}

#ifndef _WIN32
pid_t TInstalledWorker::StartLimited(const fs::path& src, const fs::path& dst, const Limits& limits,
                                     const std::vector<std::string>& environment) const {
  std::vector<std::string> args = platform::SplitCommandLine(CommandLine(src, dst));
  std::vector<std::string> env;
  // Drops each inherited variable whose name matches an override, comparing up to and including
  // '=': "HOME=/x" compares "HOME=", so "HOMEDIR=..." is kept.
  for (char** e = environ; *e; ++e) {
    bool overridden = false;
    for (const auto& o : environment)
      overridden |= std::strncmp(*e, o.c_str(), o.find('=') + 1) == 0;
    if (!overridden) env.push_back(*e);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  // The pointers refer into args and env, which live until ForkLimited returns; both arrays end in
  // nullptr, as execve requires.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  return ForkLimited(limits, [&] {
    // execve does no PATH search, so argv[0] must be a usable path; 127 is reached only if the
    // exec fails.
    execve(argv[0], argv.data(), envp.data());
    return 127;
  });
}

#endif

}  // namespace testsupport
