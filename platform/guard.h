// The last line of every program's main: nothing may end a program through an uncaught
// exception (an abort, a core file and no word of why), whatever a library threw.
#pragma once

#include <cstdio>
#include <exception>

namespace platform {

// Runs `body` and returns its exit status; an exception that escapes it is reported on
// standard error under `program`'s name and the status is 1.
template <class Body>
int GuardedMain(const char* program, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", program, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: internal error\n", program);
  }
  return 1;
}

}  // namespace platform
