/*
 * Splits a command line into arguments, program name first; quotes group blanks into one argument,
 * and backslashes escape only a quote that follows them.
 */
#include "platform/process.h"

namespace platform {

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };

  // The program name.
  std::string prog;
  // A quoted program name runs to the next quote, with its backslashes kept as they are.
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
        // Three backslashes then a quote give one backslash and a literal quote; two give one
        // backslash, and the quote then toggles quoting.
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
        // Quote marks are dropped: a"b c"d becomes the one argument ab cd.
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

}  // namespace platform
