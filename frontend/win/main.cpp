// Dotsweep on Windows: the window that converts drawings dropped on it, handed to it on the
// command line or chosen in its file dialog, one worker DotsweepSub.exe per drawing. A start
// while its window is open hands the command line's drawings to that window and ends.
#include <objbase.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/win/Handover.h"
#include "frontend/win/Preview.h"
#include "frontend/win/Unit1.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  return platform::GuardedMain("Dotsweep", [&] {
    // The arguments as the system keeps them, in UTF-16: every one is a drawing.
    std::vector<std::string> args = platform::Arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    std::string self = platform::ProgramPath().string();
    if (self.empty()) self = std::filesystem::absolute(argv[0]).string();
    frontend::win::THandover handover(self);
    if (handover.PassToRunning(args)) return 0;
    // The file and folder dialogs are COM objects of the shell.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int status = 1;
    {
      // The command line's drawings come through the hand-over, gathered with those of the
      // starts that came with this one.
      frontend::win::TForm1 form(self, {});
      // A double click on a log entry opens the preview of its source beside its result.
      form.OpenLogEntry = [&form](const frontend::TLogEntry& entry) {
        frontend::win::OpenPreviewWindow(form.Handle(), entry.source, entry.destination,
                                         entry.choice);
      };
      if (form.Show(SW_SHOWDEFAULT)) {
        handover.Serve(form, std::move(args));
        status = form.Run();
      }
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return status;
  });
}
