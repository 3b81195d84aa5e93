#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace platform {

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };

  // The program name.
  std::string prog;
  if (i < n && line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') prog += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && !blank(line[i])) prog += line[i++];
  }
  args.push_back(prog);

  while (true) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        // Inside quotes, a doubled quote stands for one quote character.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    args.push_back(arg);
  }
  return args;
}

Process::~Process() {
  // A child that is still running is left to run; one that ended is reaped.
  if (pid_ > 0 && !ended_) waitpid(pid_, &status_, WNOHANG);
  if (errors_ >= 0) close(errors_);
}

Process::Process(Process&& o) noexcept
    : pid_(o.pid_),
      status_(o.status_),
      ended_(o.ended_),
      errors_(o.errors_),
      errorText_(std::move(o.errorText_)) {
  o.pid_ = -1;
  o.errors_ = -1;
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    if (errors_ >= 0) close(errors_);
    pid_ = o.pid_;
    status_ = o.status_;
    ended_ = o.ended_;
    errors_ = o.errors_;
    errorText_ = std::move(o.errorText_);
    o.pid_ = -1;
    o.errors_ = -1;
  }
  return *this;
}

Process Process::Start(const std::string& commandLine, std::error_code& ec, bool captureErrors) {
  ec.clear();
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return Process();
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Only the pipe's writing end reaches the child, as its standard error.
  int pipeEnds[2] = {-1, -1};
  if (captureErrors && pipe2(pipeEnds, O_CLOEXEC) != 0) {
    ec = std::error_code(errno, std::generic_category());
    return Process();
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureErrors) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (captureErrors) close(pipeEnds[1]);
  if (r != 0) {
    if (captureErrors) close(pipeEnds[0]);
    ec = std::error_code(r, std::generic_category());
    return Process();
  }
  Process p;
  p.pid_ = pid;
  if (captureErrors) {
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    p.errors_ = pipeEnds[0];
  }
  return p;
}

void Process::DrainErrors(bool toTheEnd) {
  constexpr size_t kKept = 64 * 1024;
  char buf[4096];
  while (errors_ >= 0) {
    const ssize_t n = read(errors_, buf, sizeof buf);
    if (n > 0) {
      errorText_.append(
          buf, std::min(static_cast<size_t>(n), kKept - std::min(kKept, errorText_.size())));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && toTheEnd) {
      // The child has ended, but something it started may still hold the pipe: wait a
      // moment for the end, no longer.
      pollfd p{errors_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) continue;
    }
    if (n == 0 || toTheEnd) {
      close(errors_);
      errors_ = -1;
    }
    return;
  }
}

const std::string& Process::Errors() {
  DrainErrors(HasEnded());
  return errorText_;
}

bool Process::HasEnded() {
  // A child that fills the pipe would wait for it to be read, so it is read meanwhile.
  if (errors_ >= 0) DrainErrors(false);
  if (pid_ <= 0 || ended_) return true;
  const pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_ || (r < 0 && errno == ECHILD)) ended_ = true;
  return ended_;
}

int Process::Wait() {
  // Reading the child's standard error meanwhile, so that it never waits for room.
  while (errors_ >= 0 && !HasEnded()) {
    pollfd p{errors_, POLLIN, 0};
    poll(&p, 1, 50);
  }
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
