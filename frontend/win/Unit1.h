// The window Dotsweep on Windows: the controls of the Qt window, made of the system's own
// controls. It draws them and forwards their events; everything it decides is TFrontEnd's,
// which it serves as the host.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/Batch.h"

namespace frontend::win {

// The class name of the window, by which other programs (and the tests) find it.
inline constexpr wchar_t kFormClass[] = L"TForm1";

class TForm1 : private TFrontEndHost, public TFrontEnd {
 public:
  // `programPath` is the window's own program file: the settings file, the worker and the
  // caller name all follow from it. `args` are the paths given on the command line.
  TForm1(std::string programPath, std::vector<std::string> args);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Makes the window and its controls, reads the settings and shows it; false when the
  // system refuses a window.
  bool Show(int showCommand);
  // Handles the window's messages until it has closed; the program's exit status.
  int Run();

  HWND Handle() const { return hwnd_; }
  // The choices the window shows now, as the settings file keeps them.
  settings::TDotsweepSettings Settings() const { return Choices(); }

  // A double click on a drawing's log entry, while no batch runs: the entry, with the sweep
  // its batch made. Nothing happens while it is empty.
  std::function<void(const TLogEntry& entry)> OpenLogEntry;

  // Controls, named as in the window's layout.
  HWND GroupBox1 = nullptr;
  HWND RadioButton1 = nullptr, RadioButton2 = nullptr, RadioButton3 = nullptr;
  HWND RadioButton4 = nullptr, RadioButton5 = nullptr;
  HWND Edit1 = nullptr, Button1 = nullptr, LabelPreFolder = nullptr;
  HWND Panel1 = nullptr, Label2 = nullptr, Label3 = nullptr, Label1 = nullptr;
  HWND PageControl1 = nullptr, TabSheet1 = nullptr, TabSheet2 = nullptr;
  HWND Label7 = nullptr, ComboBox1 = nullptr, Label8 = nullptr;
  HWND RadioGroup1 = nullptr, RadioGroup2 = nullptr;
  HWND Label9 = nullptr, Label10 = nullptr, Label4 = nullptr, Label5 = nullptr, Label6 = nullptr;
  HWND ListBox1 = nullptr, StatusBar1 = nullptr;

 private:
  // TFrontEndHost.
  settings::TDotsweepSettings Choices() const override;
  void ShowChoices(const settings::TDotsweepSettings& s) override;
  void EnableFolderField(bool enabled) override;
  std::string KnownFolder(TKnownFolder which) const override;
  std::string DecimalPoint() const override;
  bool EscapeHeld() const override;
  void WaitForWorker(platform::Process& worker) override;
  std::optional<TFileAnswer> OpenFiles(const TFileRequest& request) override;
  std::optional<std::string> BrowseFolder(const std::string& caption,
                                          const std::string& start) override;
  void Message(const std::string& text) override;
  void ClearLog() override;
  void AppendLog(const std::string& line) override;
  void ShowLog() override;
  void CloseWindow() override;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void BuildControls();
  void FormCreate();
  void Layout();
  void ShowPage(int index);
  void Command(int id, int code);
  HBRUSH ColourStatic(HDC dc, HWND control);
  void DropFiles(HDROP drop);
  // One message of the window's thread, from the message loop or a wait.
  void Dispatch(MSG& msg);
  // Handles every message waiting for this thread; false once the program is asked to quit.
  bool HandleWaitingMessages();

  std::vector<std::string> args_;
  HWND hwnd_ = nullptr;
  HWND groupBoxFrame_ = nullptr;  // the group box drawn behind GroupBox1's controls
  HWND settingsPage_ = nullptr;   // TabSheet1's scrolled content
  HFONT font_ = nullptr, bold_ = nullptr, underlined_ = nullptr, logFont_ = nullptr;
  int logWidth_ = 0;  // the widest row in pixels, for the horizontal scroll bar
  std::vector<std::string> dropped_;
  bool quitAsked_ = false;
  int quitCode_ = 0;
};

}  // namespace frontend::win
