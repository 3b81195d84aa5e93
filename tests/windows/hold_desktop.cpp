// Holds wine's desktop for as long as it runs: scripts/test-windows starts it before the
// tests, with its output going to a file, and it ends with the stage's wine server.
//
// Wine closes a desktop a second after the last program using it has ended, and the next
// program that needs one starts a new desktop process, which keeps that program's standard
// error open. Under CTest that is a test's output pipe: the test then ends only when the
// desktop closes again. With this program on it, the desktop stays from the first test to the
// last, and its process writes where this program does.
#include <windows.h>

#include <cstdio>

int main() {
  if (!::GetDesktopWindow()) {
    std::puts("no desktop");
    return 1;
  }
  std::puts("desktop ready");
  std::fflush(stdout);
  ::Sleep(INFINITE);
}
