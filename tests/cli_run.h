// dotsweep-cli run through the shell as a user runs it: the build's program, which the test
// target names in DOTSWEEP_CLI.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support.h"

namespace testsupport {

// A path as one word of a shell command (the tests' paths hold no single quote).
inline std::string Quote(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

inline CommandRun Cli(const std::string& args) {
  return RunCommand(std::string(DOTSWEEP_CLI) + " " + args);
}

}  // namespace testsupport
