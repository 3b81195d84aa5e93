/*
 * Shared test helpers: they list the corpus drawings, read and write whole files, print bytes as
 * hex, keep a self-removing scratch folder, wait for a process with a time limit and run a shell
 * command for its output. File errors throw, while a lingering scratch folder or a process that
 * does not end is reported as a test failure.
 */
#include "tests/support.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::vector<std::filesystem::path> CorpusFiles() {
  namespace fs = std::filesystem;
  // A DOTSWEEP_CORPUS that is set and not empty takes the place of the built-in folder. A missing
  // folder gives an empty list, and sorting keeps the order the same on every run.
  const char* env = std::getenv("DOTSWEEP_CORPUS");
  fs::path dir = env && *env ? fs::path(env) : fs::path(DOTSWEEP_CORPUS_DIR);
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".jww") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // An unreadable file throws, so it is never mistaken for an empty one.
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after the write, so a failed open or a short write both throw.
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Each byte becomes two upper-case digits and a space, so "\x0A\xFF" gives "0A FF". The buffer of
// four fits the digits, the space and the terminator, and the last space is removed.
std::string Hex(std::string_view bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

ScratchDir::ScratchDir() {
  std::random_device rd;
  // create_directory returns false when the name is taken, so up to 100 random names are tried
  // before giving up.
  for (int i = 0; i < 100; ++i) {
    auto p = std::filesystem::temp_directory_path() /
             ("dotsweep-test-" + std::to_string(rd()) + "-" + std::to_string(i));
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  // A destructor cannot throw, so a folder that cannot be removed is reported as a test failure.
  if (ec) ADD_FAILURE() << "the scratch folder " << path_.string() << " stays: " << ec.message();
}

bool WaitForEnd(platform::Process& p, const std::string& what, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Checks every 100 ms until the deadline, then kills the process. The Wait after Kill collects
  // it so it is not left behind.
  while (!p.WaitEndOrMessage(100)) {
    if (std::chrono::steady_clock::now() < deadline) continue;
    ADD_FAILURE() << what << " has not ended after " << limit.count() << " s; killed";
    p.Kill();
    p.Wait();
    return false;
  }
  p.Wait();  // its status
  return true;
}

#ifndef _WIN32  // through /bin/sh
CommandRun RunCommand(const std::string& cmd) {
  // Standard error is thrown away. A command that does not exit normally, for example one ended by
  // a signal, reports -1.
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}
#endif

}  // namespace testsupport
