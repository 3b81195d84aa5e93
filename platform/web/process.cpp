// The browser starts no programs: every start fails with a reason, and a Process never runs.
#include "platform/process.h"

namespace platform {

Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

Process Process::Start(const std::string&, std::error_code& ec, bool) {
  ec = std::make_error_code(std::errc::operation_not_supported);
  return Process();
}

void Process::DrainErrors(bool) {}
const std::string& Process::Errors() {
  return errorText_;
}
bool Process::HasEnded() {
  return true;
}
bool Process::WaitEndOrMessage(unsigned) {
  return true;
}
int Process::Wait() {
  return status_;
}
void Process::Kill() {}

}  // namespace platform
