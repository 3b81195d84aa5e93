#include "tests/faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

pid_t ForkLimited(const Limits& limits, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, limits.dieAtLimit ? SIG_DFL : SIG_IGN);
    rlimit none{0, 0}, size{limits.fileSize, limits.fileSize};
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &size);
    _exit(body());
  }
  return pid;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

bool SucceedsUnder(const Limits& limits, const std::function<int()>& body) {
  const int status = WaitStatus(ForkLimited(limits, body));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

bool SetImmutable(const std::filesystem::path& dir, bool on) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

ReadOnly::ReadOnly(const std::filesystem::path& dir) : dir_(dir) {
  ::chmod(dir.c_str(), 0555);
  if (!Refuses()) immutable_ = SetImmutable(dir, true);
}

ReadOnly::~ReadOnly() {
  if (immutable_) SetImmutable(dir_, false);
  ::chmod(dir_.c_str(), 0755);
}

bool ReadOnly::Refuses() const {
  const std::filesystem::path probe = dir_ / ".probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

}  // namespace testsupport
