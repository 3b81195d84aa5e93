// Opens the preview window for a drawing and its result, for looking at it by hand:
//   preview_show SOURCE [RESULT [RG1 RG2]]
// RG1 and RG2 are the sweep's settings as the settings file keeps them (default 1 1: all
// points, whole drawing). Ends when the window is closed.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "frontend/win/Preview.h"
#include "platform/win/wide.h"

namespace {

BOOL CALLBACK CountVisible(HWND hwnd, LPARAM count) {
  if (IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int VisibleWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountVisible, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::win::Narrow(argv[i]));
  LocalFree(argv);
  if (args.empty()) {
    MessageBoxW(nullptr, L"preview_show SOURCE [RESULT [RG1 RG2]]", L"preview_show", MB_OK);
    return 2;
  }
  const int rg1 = args.size() > 3 ? std::stoi(args[2]) : 1;
  const int rg2 = args.size() > 3 ? std::stoi(args[3]) : 1;
  frontend::win::OpenPreviewWindow(nullptr, args[0], args.size() > 1 ? args[1] : "",
                                   jww::ChoiceOfSettings(rg1, rg2));
  MSG msg;
  while (VisibleWindows() > 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
