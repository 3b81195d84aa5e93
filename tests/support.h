// Shared helpers of the tests: the real drawings, scratch folders and byte buffers.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/process.h"

namespace testsupport {

// The real Jw_cad drawings, sorted by name; empty when the corpus folder is absent.
// DOTSWEEP_CORPUS in the environment overrides the folder the build was configured with.
std::vector<std::filesystem::path> CorpusFiles();

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, std::string_view bytes);

inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Hex dump of a byte string, for readable failure messages.
std::string Hex(std::string_view bytes);

// A shell command's exit status (-1 when it did not exit) and standard output; its
// standard error is discarded.
struct CommandRun {
  int status;
  std::string out;
};
CommandRun RunCommand(const std::string& cmd);

// Waits for `p` to end, at most `limit`. One still running then is killed, and the test
// fails naming `what` it waited for: a process that never ends shows as itself, not as the
// time-out of the whole test program.
bool WaitForEnd(platform::Process& p, const std::string& what,
                std::chrono::seconds limit = std::chrono::seconds(60));

// A fresh folder, removed with everything in it when the object goes; a test that leaves
// something in it that cannot be removed (a file still open, a process still running) fails.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
