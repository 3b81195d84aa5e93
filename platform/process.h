// Starting a program from one command-line string, and watching it without blocking. Windows
// takes the string whole; elsewhere it is split by the Windows rules first.
#pragma once

#include <sys/types.h>

#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Splits a command line by the Windows rules: blanks separate arguments; double quotes
// group; 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n
// backslashes and a literal quote; other backslashes are literal. The program name (the first
// argument) ends at its closing quote or first blank, with no backslash rules.
std::vector<std::string> SplitCommandLine(const std::string& line);

class Process {
 public:
  Process() = default;
  ~Process();
  Process(Process&& o) noexcept;
  Process& operator=(Process&& o) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts argv[0] of the split command line with the caller's environment and current
  // folder. Returns a Process that is not running when it could not start. With
  // `captureErrors` its standard error goes to the caller, to be read by Errors().
  static Process Start(const std::string& commandLine, std::error_code& ec,
                       bool captureErrors = false);

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // True once the process has ended; never blocks.
  bool HasEnded();
  // Sleeps until the process ends (true), up to `timeoutMs`, or, where the calling thread has
  // a window message queue, until a message for it arrives (false) — so a window can wait
  // for a worker and still handle its messages, without spinning.
  bool WaitEndOrMessage(unsigned timeoutMs);
  // Blocks until the process ends; returns its wait status (its exit code on Windows).
  int Wait();
  void Kill();
  int Status() const { return status_; }
  // What the process wrote to its standard error (captured at the start), up to the first
  // 64 KiB; complete once it has ended. The caller never blocks on it, nor does a child
  // that writes more.
  const std::string& Errors();

 private:
  void DrainErrors(bool toTheEnd);
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int errors_ = -1;  // reading end of the child's standard error
  std::string errorText_;
  void* handle_ = nullptr;     // the process handle, where the system gives one
  void* errorPipe_ = nullptr;  // there, the reading end of the child's standard error
};

}  // namespace platform
