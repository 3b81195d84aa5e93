// Processes as the window starts its workers: CreateProcessW with the whole command line and
// no application name, the caller's environment, folder and start-up information.
#include "platform/process.h"
#include "platform/win/wide.h"

namespace platform {
namespace {

HANDLE H(void* h) {
  return static_cast<HANDLE>(h);
}

}  // namespace

Process::~Process() {
  // A child that is still running is left to run; only our handle on it goes.
  if (handle_) ::CloseHandle(H(handle_));
}

Process::Process(Process&& o) noexcept
    : pid_(o.pid_), status_(o.status_), ended_(o.ended_), handle_(o.handle_) {
  o.pid_ = -1;
  o.handle_ = nullptr;
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    if (handle_) ::CloseHandle(H(handle_));
    pid_ = o.pid_;
    status_ = o.status_;
    ended_ = o.ended_;
    handle_ = o.handle_;
    o.pid_ = -1;
    o.handle_ = nullptr;
  }
  return *this;
}

// The worker's standard error is not captured here yet (the window that reads it comes with
// the Win32 window): `captureErrors` starts the child as without it, and Errors() is empty.
Process Process::Start(const std::string& commandLine, std::error_code& ec, bool) {
  ec.clear();
  std::wstring line = win::Widen(commandLine);  // CreateProcessW may write into it
  if (line.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return Process();
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  ::GetStartupInfoW(&si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, nullptr, &si, &pi)) {
    ec = win::LastError();
    return Process();
  }
  ::CloseHandle(pi.hThread);
  Process p;
  p.pid_ = static_cast<pid_t>(pi.dwProcessId);
  p.handle_ = pi.hProcess;
  return p;
}

bool Process::HasEnded() {
  if (!handle_ || ended_) return true;
  if (::WaitForSingleObject(H(handle_), 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    ::GetExitCodeProcess(H(handle_), &code);
    status_ = static_cast<int>(code);
    ended_ = true;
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
  if (handle_ && !ended_) {
    ::WaitForSingleObject(H(handle_), INFINITE);
    HasEnded();
  }
  return status_;
}

const std::string& Process::Errors() {
  return errorText_;
}

void Process::Kill() {
  if (handle_ && !ended_) ::TerminateProcess(H(handle_), 1);
}

}  // namespace platform
