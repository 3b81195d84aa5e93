// Everything the window Dotsweep decides that is not drawing: the settings it keeps, the file
// queue, destination names, the worker's command line, the batch and its log lines. No GUI
// toolkit here: a window (Qt here, native Win32 on Windows) draws the controls, forwards its
// events, and does for the batch the few things only a toolkit can, through TFrontEndHost.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jww/Failure.h"
#include "jww/PointSweep.h"
#include "settings/DatFile.h"

namespace platform {
class Process;
}

namespace frontend {

// The worker's file name beside the window's program.
inline constexpr char kWorkerName[] = "DotsweepSub";

// The log's and the message box's texts.
inline constexpr char kDone[] = "変換完了";
inline constexpr char kFailed[] = "変換失敗";
inline constexpr char kEscapeStop[] = "[ESC]を押しましたので中断します。";
inline constexpr char kFolderMissing[] = "指定したフォルダが見つかりません。\r\n";
inline constexpr char kBrowseCaption[] = "変換後のファイルを保存するフォルダを指定して下さい";

// The base name of the program file without extension, upper-cased by the user's locale:
// the token the worker expects ("DOTSWEEP" for "Dotsweep").
std::string CallerName(const std::string& programPath);

// A day count with exactly eight decimals and `decimalPoint` as the decimal mark; plain
// digits and no thousands separators, so the worker can read it back.
std::string DayCountText(double days, const std::string& decimalPoint);

// An argument in double quotes, read back whole by the Windows splitting rules. A path
// without a double quote comes out as quote, path, quote; a double quote inside (a legal
// file-name character here) is escaped so that it cannot end the argument early.
std::string QuoteArgument(const std::string& arg);

// "<appPath>DotsweepSub" in quotes, the caller name, the launch time, quoted source and
// quoted destination, separated by single blanks.
std::string WorkerCommandLine(const std::string& appPath, const std::string& caller,
                              const std::string& launchTime, const std::string& src,
                              const std::string& dst);

// The log line after a drawing: "　…… 変換完了", or "　…… 変換失敗" followed by the reason in
// Japanese ("　…… 変換失敗：Jw_cadの図面（JWW）ではありません").
std::string OutcomeLine(const jww::TFailure& failure);

// One drawing of the last batch as its log shows it: the source, the destination (the name it
// was to take, when nothing was written), and the sweep the batch made of it.
struct TLogEntry {
  std::string source, destination;
  jww::TSweepChoice choice;
  bool operator==(const TLogEntry&) const = default;
};

// What the file-open dialog is asked to show.
struct TFileRequest {
  std::string title;
  std::string initialFolder;
  std::string fileName;              // preset text of the file-name box
  std::vector<std::string> filters;  // "Description (patterns)", in order
  int filterIndex = 1;               // 1-based, as the settings file keeps it
};

struct TFileAnswer {
  std::vector<std::string> files;  // in the dialog's order
  int filterIndex = 1;             // 1-based
};

enum class TKnownFolder { Desktop, Documents };

// What the front end asks of the window it runs in.
class TFrontEndHost {
 public:
  virtual ~TFrontEndHost() = default;
  // The controls' state as the settings file keeps it: place and size, the five destination
  // buttons, the three folder texts and both radio groups (Fidx and gstyle are the core's).
  virtual settings::TDotsweepSettings Choices() const = 0;
  // Shows those values; at most one destination button is true, item indexes are −1 … 1.
  virtual void ShowChoices(const settings::TDotsweepSettings& s) = 0;
  // The folder field and its browse button are usable or not.
  virtual void EnableFolderField(bool enabled) = 0;
  // The user's desktop or documents folder.
  virtual std::string KnownFolder(TKnownFolder which) const = 0;
  // The user locale's decimal mark.
  virtual std::string DecimalPoint() const = 0;
  // Whether the Escape key is held down now.
  virtual bool EscapeHeld() const = 0;
  // Returns once `worker` has ended, handling the window's events meanwhile without spinning.
  virtual void WaitForWorker(platform::Process& worker) = 0;
  // The dialogs and the one message box; nothing when the user cancels.
  virtual std::optional<TFileAnswer> OpenFiles(const TFileRequest& request) = 0;
  virtual std::optional<std::string> BrowseFolder(const std::string& caption,
                                                  const std::string& start) = 0;
  virtual void Message(const std::string& text) = 0;
  // The batch log and its page.
  virtual void ClearLog() = 0;
  virtual void AppendLog(const std::string& line) = 0;
  virtual void ShowLog() = 0;
  // Closes the window; asked for once a batch that a close request waited for has ended.
  virtual void CloseWindow() = 0;
};

// The front end's decisions, named as the window's handlers are.
class TFrontEnd {
 public:
  // `programPath` is the window's own program file: the settings file, the worker and the
  // caller name all follow from it.
  TFrontEnd(std::string programPath, TFrontEndHost& host);
  TFrontEnd(const TFrontEnd&) = delete;
  TFrontEnd& operator=(const TFrontEnd&) = delete;

  std::string AppPath;  // folder of the program file, with its trailing separator
  std::string gstyle;
  int Fm1x = 50, Fm1y = 50, Fm1w = 480, Fm1h = 480;  // the window's place and size as read
  int Fidx = 1;
  std::vector<std::string> FList;  // the file queue of the current intake
  // The local date-time as a day count; a test may stand in its own clock.
  std::function<double()> Now;

  std::string SettingsPath() const;
  // Reads the settings (defaults first) and shows them; writes them from the window's state.
  void OpenDatFile(const std::string& fn);
  void SaveDatFile(const std::string& fn);

  // Start-up before the window shows: the settings and the folder dialogs' start folders.
  void FormCreate();
  // The window is up: the command-line paths are the first intake.
  void FormShow(const std::vector<std::string>& args);
  // The window closes: the queue goes and the settings are saved.
  void FormClose();
  // The window asks to close. True when it may close now; during a batch the running
  // worker finishes, the batch stops, and the window is then closed through the host.
  bool CloseQuery();

  // A destination button changed.
  void RadioButton1Click();
  // The browse button of the folder field, and what the two folder dialogs accept.
  void Button1Click();
  void BrowseForFolder1Accept(const std::string& folder);
  void BrowseForFolder2Accept(const std::string& folder);
  const std::string& BrowseForFolder1Start() const { return browse1Start_; }
  const std::string& BrowseForFolder2Start() const { return browse2Start_; }

  // The two intakes a user starts: the file dialog behind the blue label, and a drop (once
  // the drop itself has finished). Both are refused while a batch runs.
  void Label3Click();
  void WMDropFiles(const std::vector<std::string>& paths);

  void PickupFile(const std::string& fn);
  void RunProc();
  // Runs one worker; no failure when the destination exists afterwards, otherwise why not, as
  // the worker told it.
  jww::TFailure RunProc1(const std::string& src, const std::string& dst);
  std::string WorkerCommandLine(const std::string& src, const std::string& dst) const;

  // True from the start of an intake (or an open file dialog) until its batch has ended.
  bool Busy() const { return busy_; }
  // A close was asked for during a batch or a dialog and waits for its end.
  bool CloseAsked() const { return closeRequested_; }

  // The entry of the last batch's log that a row belongs to: an entry is three rows (the
  // source, "→ " with the destination, the outcome), and any of them names it. Nothing for
  // other rows (the Escape stop) and for rows outside the log.
  std::optional<TLogEntry> LogEntryAt(int row) const;

 private:
  void Intake(const std::vector<std::string>& paths);
  // After a batch or a dialog: the close that was asked for meanwhile.
  void CloseIfAsked();
  // A line of the batch log, counted so that each entry knows its rows.
  void Log(const std::string& line);

  struct TLogged {
    int firstRow;
    TLogEntry entry;
  };
  std::vector<TLogged> logged_;  // the entries of the last batch, in the log's order
  int logRows_ = 0;

  std::string programPath_;
  TFrontEndHost& host_;
  std::string browse1Start_, browse2Start_;
  bool shown_ = false;
  bool busy_ = false;
  bool closeRequested_ = false;
};

}  // namespace frontend
