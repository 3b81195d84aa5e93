// DotsweepSub: converts one drawing per run, as the window Dotsweep starts it:
//   DotsweepSub DOTSWEEP <launch time> <source.jww> <destination.jww>
// Success is the destination's existence; the exit status also says it (0 written, 1 not),
// and a failure is one line on standard error: the kind's name, a tab, its particulars.
#include <cstdio>

#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "worker/Unit1.h"

int main(int argc, char** argv) {
  return platform::GuardedMain("DotsweepSub", [&] {
    std::vector<std::string> args = platform::Arguments(argc, argv);
    std::string self = platform::ProgramPath().string();
    if (self.empty() && !args.empty()) self = args.front();
    if (!args.empty()) args.erase(args.begin());
    worker::TForm1 form(self, std::move(args));
    form.FormCreate();
    form.FormShow();
    form.FormClose();
    // One line, short enough for any reader, that the window reads back and tells in its own
    // words.
    if (form.Failure)
      std::fprintf(stderr, "%s\n", jww::FailureLine(form.Failure).substr(0, 1000).c_str());
    return form.Result && form.Result->ok ? 0 : 1;
  });
}
