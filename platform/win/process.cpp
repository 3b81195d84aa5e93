// Processes as the window starts its workers: CreateProcessW with the whole command line and
// no application name, the caller's environment, folder and start-up information.
#include "platform/process.h"

#include <algorithm>

#include "platform/win/wide.h"

namespace platform {
namespace {

HANDLE H(void* h) {
  return static_cast<HANDLE>(h);
}

constexpr size_t kKeptErrors = 64 * 1024;

}  // namespace

Process::~Process() {
  // A child that is still running is left to run; only our handles on it go.
  if (handle_) ::CloseHandle(H(handle_));
  if (errorPipe_) ::CloseHandle(H(errorPipe_));
}

Process::Process(Process&& o) noexcept
    : pid_(o.pid_),
      status_(o.status_),
      ended_(o.ended_),
      errorText_(std::move(o.errorText_)),
      handle_(o.handle_),
      errorPipe_(o.errorPipe_) {
  o.pid_ = -1;
  o.handle_ = o.errorPipe_ = nullptr;
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    if (handle_) ::CloseHandle(H(handle_));
    if (errorPipe_) ::CloseHandle(H(errorPipe_));
    pid_ = o.pid_;
    status_ = o.status_;
    ended_ = o.ended_;
    errorText_ = std::move(o.errorText_);
    handle_ = o.handle_;
    errorPipe_ = o.errorPipe_;
    o.pid_ = -1;
    o.handle_ = o.errorPipe_ = nullptr;
  }
  return *this;
}

Process Process::Start(const std::string& commandLine, std::error_code& ec, bool captureErrors) {
  ec.clear();
  std::wstring line = win::Widen(commandLine);  // CreateProcessW may write into it
  if (line.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return Process();
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  ::GetStartupInfoW(&si);
  // The child's standard error goes into a pipe whose writing end only it keeps.
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (captureErrors) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) {
      ec = win::LastError();
      return Process();
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = writeEnd;
  }
  PROCESS_INFORMATION pi{};
  const BOOL started =
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, captureErrors ? TRUE : FALSE,
                       CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &si, &pi);
  if (writeEnd) ::CloseHandle(writeEnd);
  if (!started) {
    ec = win::LastError();
    if (readEnd) ::CloseHandle(readEnd);
    return Process();
  }
  ::CloseHandle(pi.hThread);
  Process p;
  p.errorPipe_ = readEnd;
  p.pid_ = static_cast<pid_t>(pi.dwProcessId);
  p.handle_ = pi.hProcess;
  return p;
}

// Takes what the child has written so far, never waiting: once it has ended, all of it.
void Process::DrainErrors(bool toTheEnd) {
  char buf[4096];
  while (errorPipe_) {
    DWORD avail = 0, got = 0;
    if (!::PeekNamedPipe(H(errorPipe_), nullptr, 0, nullptr, &avail, nullptr) || avail == 0) {
      if (toTheEnd || avail != 0) {
        ::CloseHandle(H(errorPipe_));
        errorPipe_ = nullptr;
      }
      return;
    }
    if (!::ReadFile(H(errorPipe_), buf, std::min<DWORD>(avail, sizeof buf), &got, nullptr)) {
      ::CloseHandle(H(errorPipe_));
      errorPipe_ = nullptr;
      return;
    }
    errorText_.append(
        buf, std::min<size_t>(got, kKeptErrors - std::min(kKeptErrors, errorText_.size())));
  }
}

bool Process::HasEnded() {
  DrainErrors(false);
  if (!handle_ || ended_) return true;
  if (::WaitForSingleObject(H(handle_), 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    ::GetExitCodeProcess(H(handle_), &code);
    status_ = static_cast<int>(code);
    ended_ = true;
    DrainErrors(true);
  }
  return ended_;
}

bool Process::WaitEndOrMessage(unsigned timeoutMs) {
  if (HasEnded()) return true;
  HANDLE h = H(handle_);
  ::MsgWaitForMultipleObjects(1, &h, FALSE, timeoutMs, QS_ALLINPUT);
  return HasEnded();
}

int Process::Wait() {
  // Reading the child's standard error meanwhile, so that it never waits for room.
  while (handle_ && !ended_) {
    ::WaitForSingleObject(H(handle_), errorPipe_ ? 50 : INFINITE);
    HasEnded();
  }
  return status_;
}

const std::string& Process::Errors() {
  HasEnded();
  return errorText_;
}

void Process::Kill() {
  if (handle_ && !ended_) ::TerminateProcess(H(handle_), 1);
}

}  // namespace platform
