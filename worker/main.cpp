// DotsweepSub: converts one drawing per run, as the window Dotsweep starts it:
//   DotsweepSub DOTSWEEP <launch time> <source.jww> <destination.jww>
// Success is the destination's existence; the exit status also says it (0 written, 1 not),
// and a failure's reason is one line on standard error.
#include <cstdio>

#include "platform/guard.h"
#include "platform/paths.h"
#include "worker/Unit1.h"

int main(int argc, char** argv) {
  return platform::GuardedMain("DotsweepSub", [&] {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string self = platform::ProgramPath().string();
    if (self.empty()) self = argv[0];
    worker::TForm1 form(self, std::move(args));
    form.FormCreate();
    form.FormShow();
    form.FormClose();
    if (!form.FailureReason.empty()) {
      // One line, whatever the reason holds, and short enough for any reader.
      std::string line = form.FailureReason.substr(0, 1000);
      for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    return form.Result && form.Result->ok ? 0 : 1;
  });
}
