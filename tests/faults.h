// The tools of the fault tests: a child process whose files may not grow past a size (a full
// disk, or a process killed at that write), and a folder that refuses new files.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace testsupport {

// How a child is constrained: its files may not grow past `fileSize` bytes, and a write past
// that either fails (a full disk) or, with `dieAtLimit`, ends the process there.
struct Limits {
  rlim_t fileSize = RLIM_INFINITY;
  bool dieAtLimit = false;
};

// Runs `body` in a forked child under `limits`; the child exits with what `body` returns
// (127 when `body` returns at all after an exec). Returns the child's id.
pid_t ForkLimited(const Limits& limits, const std::function<int()>& body);
// Waits for a child and returns its wait status.
int WaitStatus(pid_t pid);
// `body` in a child under `limits`: true when it ended normally with status 0.
bool SucceedsUnder(const Limits& limits, const std::function<int()>& body);

// Makes a folder refuse new files while it lives: by its permission bits, or, for a process
// that permission bits do not stop (root), by the file system's immutable flag.
class ReadOnly {
 public:
  explicit ReadOnly(const std::filesystem::path& dir);
  ~ReadOnly();
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
  // Whether a new file in the folder is refused.
  bool Refuses() const;

 private:
  std::filesystem::path dir_;
  bool immutable_ = false;
};

#define SKIP_UNLESS_READ_ONLY(guard)                                                          \
  if (!(guard).Refuses())                                                                     \
  GTEST_SKIP() << "cannot make a folder read-only here (as root permission bits do not stop " \
                  "writes, and this file system or process cannot set the immutable flag)"

}  // namespace testsupport
