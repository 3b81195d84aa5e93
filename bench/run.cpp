// bench-run COMMAND [ARG...]: runs a command with its output discarded and prints, on one
// line, its wall time in nanoseconds, its CPU time (user + system) in microseconds, its peak
// resident memory in kB and its minor page faults, children included. A shell's own
// timing would add its own start to every figure and give CPU only to 10 ms.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-run COMMAND [ARG...]\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return 2;
  const auto wall =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  const long long cpu =
      (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
  std::printf("%lld %lld %ld %ld\n", static_cast<long long>(wall), cpu, u.ru_maxrss, u.ru_minflt);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
