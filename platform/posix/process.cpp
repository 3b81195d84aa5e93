#include "platform/process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

extern char** environ;

namespace platform {

Process::~Process() {
  // A child that is still running is left to run; one that ended is reaped.
  if (pid_ > 0 && !ended_) waitpid(pid_, &status_, WNOHANG);
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    pid_ = o.pid_;
    status_ = o.status_;
    ended_ = o.ended_;
    handle_ = o.handle_;
    o.pid_ = -1;
    o.handle_ = nullptr;
  }
  return *this;
}

Process Process::Start(const std::string& commandLine, std::error_code& ec) {
  ec.clear();
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return Process();
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int r = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (r != 0) {
    ec = std::error_code(r, std::generic_category());
    return Process();
  }
  Process p;
  p.pid_ = pid;
  return p;
}

bool Process::HasEnded() {
  if (pid_ <= 0 || ended_) return true;
  const pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_ || (r < 0 && errno == ECHILD)) ended_ = true;
  return ended_;
}

bool Process::WaitEndOrMessage(unsigned timeoutMs) {
  if (HasEnded()) return true;
  // No window messages here: the child's end or the time-out. A pidfd wakes at the end itself.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min(timeoutMs, 1u << 30)));
    ::close(pidfd);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10u)));
  }
  return HasEnded();
}

int Process::Wait() {
  while (pid_ > 0 && !ended_) {
    const pid_t r = waitpid(pid_, &status_, 0);
    if (r == pid_ || (r < 0 && errno != EINTR)) ended_ = true;
  }
  return status_;
}

void Process::Kill() {
  if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
}

}  // namespace platform
