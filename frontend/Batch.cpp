#include "frontend/Batch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "jww/JwwUnit.h"
#include "platform/daycount.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace frontend {
namespace {

// How the log's second and third row of an entry begin.
constexpr std::string_view kArrow = "→ ";
constexpr std::string_view kOutcome = "\u3000…… ";

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string CallerName(const std::string& programPath) {
  return platform::LocaleUpper(std::filesystem::path(programPath).stem().string());
}

std::string DayCountText(double days, const std::string& decimalPoint) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.8f", days);
  std::string text = digits;
  const size_t dot = text.find('.');
  if (dot != std::string::npos) text.replace(dot, 1, decimalPoint);
  return text;
}

std::string QuoteArgument(const std::string& arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only in front of a quote: there each one is doubled, and the quote
    // itself gets one more.
    if (c == '"') {
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');  // they stand before the closing quote
  out += '"';
  return out;
}

std::string WorkerCommandLine(const std::string& appPath, const std::string& caller,
                              const std::string& launchTime, const std::string& src,
                              const std::string& dst) {
  // The program name follows no escaping rules: it runs from one quote to the next.
  return "\"" + appPath + kWorkerName + "\" " + caller + " " + launchTime + " " +
         QuoteArgument(src) + " " + QuoteArgument(dst);
}

std::string OutcomeLine(const jww::TFailure& failure) {
  std::string line = std::string(kOutcome) + (failure ? kFailed : kDone);
  if (const std::string reason = failure.Text(jww::TLanguage::Japanese); !reason.empty())
    line += "：" + reason;
  return line;
}

TFrontEnd::TFrontEnd(std::string programPath, TFrontEndHost& host)
    : Now(platform::DayCountNow), programPath_(std::move(programPath)), host_(host) {}

std::string TFrontEnd::SettingsPath() const {
  return AppPath + std::filesystem::path(programPath_).stem().string() + ".dat";
}

void TFrontEnd::OpenDatFile(const std::string& fn) {
  settings::TDotsweepSettings s = settings::FrontEndDefaults(AppPath);
  settings::ReadDatFile(fn, s);
  Fm1x = s.Fm1x, Fm1y = s.Fm1y, Fm1w = s.Fm1w, Fm1h = s.Fm1h;
  // A true line selects its button and so clears the others; a false line clears only its
  // own. The last true line wins; five false lines leave no destination selected.
  bool* const lines[] = {&s.rb1, &s.rb2, &s.rb3, &s.rb4, &s.rb5};
  int selected = -1;
  for (int i = 0; i < 5; ++i)
    if (*lines[i]) selected = i;
  for (int i = 0; i < 5; ++i) *lines[i] = i == selected;
  Fidx = s.Fidx;
  gstyle = s.gstyle;
  s.rg1 = std::clamp(s.rg1, -1, 1);
  s.rg2 = std::clamp(s.rg2, -1, 1);
  host_.ShowChoices(s);
  RadioButton1Click();
}

void TFrontEnd::SaveDatFile(const std::string& fn) {
  settings::TDotsweepSettings s = host_.Choices();
  s.Fidx = Fidx;
  s.gstyle = gstyle;
  settings::WriteDatFile(fn, s);  // a failed save keeps the old file; nothing to tell the user
}

void TFrontEnd::FormCreate() {
  AppPath =
      platform::WithTrailingSeparator(std::filesystem::path(programPath_).parent_path().string());
  OpenDatFile(SettingsPath());
  const settings::TDotsweepSettings s = host_.Choices();
  browse1Start_ = IsFolder(s.ed1) ? s.ed1 : AppPath;
  browse2Start_ = IsFolder(s.lb2) ? s.lb2 : AppPath;
}

void TFrontEnd::FormShow(const std::vector<std::string>& args) {
  if (shown_) return;
  shown_ = true;
  if (!busy_) Intake(args);
}

void TFrontEnd::FormClose() {
  FList.clear();
  SaveDatFile(SettingsPath());
}

bool TFrontEnd::CloseQuery() {
  if (!busy_) return true;
  closeRequested_ = true;
  return false;
}

void TFrontEnd::CloseIfAsked() {
  if (!closeRequested_) return;
  closeRequested_ = false;
  host_.CloseWindow();
}

void TFrontEnd::RadioButton1Click() {
  host_.EnableFolderField(host_.Choices().rb4);
}

void TFrontEnd::Button1Click() {
  if (auto folder = host_.BrowseFolder(kBrowseCaption, browse1Start_))
    BrowseForFolder1Accept(*folder);
}

void TFrontEnd::BrowseForFolder1Accept(const std::string& folder) {
  browse1Start_ = folder;
  settings::TDotsweepSettings s = host_.Choices();
  s.ed1 = platform::WithTrailingSeparator(folder);
  host_.ShowChoices(s);
}

void TFrontEnd::BrowseForFolder2Accept(const std::string& folder) {
  browse2Start_ = folder;
  settings::TDotsweepSettings s = host_.Choices();
  s.lb2 = platform::WithTrailingSeparator(folder);
  host_.ShowChoices(s);
}

void TFrontEnd::Label3Click() {
  if (busy_) return;
  TFileRequest request;
  request.title = "変換元ファイルを指定";
  request.initialFolder = host_.Choices().lb1;
  request.fileName = "\u3000";
  request.filters = {"Jw_cad 図面ファイル(win) (*.jww)", "全てのファイル(*.*) (*)"};
  request.filterIndex = Fidx;
  busy_ = true;
  const std::optional<TFileAnswer> answer = host_.OpenFiles(request);
  busy_ = false;
  if (closeRequested_) {
    CloseIfAsked();
    return;
  }
  if (!answer || answer->files.empty()) return;
  settings::TDotsweepSettings s = host_.Choices();
  s.lb1 = platform::WithTrailingSeparator(
      std::filesystem::path(answer->files.front()).parent_path().string());
  host_.ShowChoices(s);
  Fidx = answer->filterIndex;
  Intake(answer->files);
}

void TFrontEnd::WMDropFiles(const std::vector<std::string>& paths) {
  if (busy_) return;
  Intake(paths);
}

void TFrontEnd::Intake(const std::vector<std::string>& paths) {
  busy_ = true;
  FList.clear();
  for (const std::string& p : paths) PickupFile(p);
  if (!FList.empty()) RunProc();
  busy_ = false;
  CloseIfAsked();
}

void TFrontEnd::PickupFile(const std::string& fn) {
  if (!fn.empty() && platform::HasJwwExtension(fn) && platform::FileExists(fn)) FList.push_back(fn);
}

void TFrontEnd::RunProc() {
  if (FList.empty()) return;
  const settings::TDotsweepSettings choices = host_.Choices();
  std::string folder;
  bool besideSource = false;
  if (choices.rb1) {
    folder = platform::WithTrailingSeparator(host_.KnownFolder(TKnownFolder::Desktop));
  } else if (choices.rb2) {
    folder = platform::WithTrailingSeparator(host_.KnownFolder(TKnownFolder::Documents));
  } else if (choices.rb3) {
    besideSource = true;
  } else if (choices.rb4) {
    // An empty field would turn into the root folder once it gets its separator; it is
    // refused like a folder that is not there.
    folder = choices.ed1.empty() ? std::string() : platform::WithTrailingSeparator(choices.ed1);
    if (!IsFolder(folder)) {
      host_.Message(kFolderMissing + folder);
      return;
    }
  } else {
    const std::optional<std::string> chosen = host_.BrowseFolder(kBrowseCaption, browse2Start_);
    if (!chosen || closeRequested_) return;
    BrowseForFolder2Accept(*chosen);
    folder = host_.Choices().lb2;
  }

  SaveDatFile(SettingsPath());
  host_.ClearLog();
  logged_.clear();
  logRows_ = 0;
  // A copy: the queue stays as it was for this batch whatever happens to FList meanwhile.
  const std::vector<std::string> queue = FList;
  for (const std::string& src : queue) {
    if (closeRequested_) break;
    if (host_.EscapeHeld()) {
      Log(kEscapeStop);
      break;
    }
    const std::string wanted =
        besideSource ? src : folder + std::filesystem::path(src).filename().string();
    const platform::TFreeName name = platform::UniqueFileName(wanted);
    const std::string dst = name.path.string();
    logged_.push_back(
        {logRows_,
         {src, dst.empty() ? wanted : dst, jww::ChoiceOfSettings(choices.rg1, choices.rg2)}});
    Log(src);
    Log(std::string(kArrow) + logged_.back().entry.destination);
    // With no name to write to (every number taken, or a name the file system refuses) the
    // worker is not started, so nothing existing is touched and the batch goes on.
    const jww::TFailure failure =
        dst.empty() ? jww::NamingFailure(name.refused) : RunProc1(src, dst);
    Log(OutcomeLine(failure));
  }
  host_.ShowLog();
}

void TFrontEnd::Log(const std::string& line) {
  host_.AppendLog(line);
  ++logRows_;
}

std::optional<TLogEntry> TFrontEnd::LogEntryAt(int row) const {
  for (const TLogged& l : logged_)
    if (row >= l.firstRow && row < l.firstRow + 3) return l.entry;
  return std::nullopt;
}

std::string TFrontEnd::WorkerCommandLine(const std::string& src, const std::string& dst) const {
  return frontend::WorkerCommandLine(AppPath, CallerName(programPath_),
                                     DayCountText(Now(), host_.DecimalPoint()), src, dst);
}

jww::TFailure TFrontEnd::RunProc1(const std::string& src, const std::string& dst) {
  std::error_code ec;
  platform::Process worker =
      platform::Process::Start(WorkerCommandLine(src, dst), ec, /*captureErrors=*/true);
  if (worker.Started()) host_.WaitForWorker(worker);
  // The destination is the worker's only answer; what it wrote on its standard error says
  // why, when there is no destination.
  if (platform::FileExists(dst)) return {};
  if (!worker.Started())
    return {jww::TJwwErrorKind::Launch,
            std::string(kWorkerName) + " does not start: " + ec.message()};
  std::string said = worker.Errors();
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (const size_t nl = said.rfind('\n'); nl != std::string::npos)
    said.erase(0, nl + 1);  // the last line is the worker's word
  // A worker that ended without a word (killed, crashed) failed all the same.
  if (said.empty()) return {jww::TJwwErrorKind::Internal, {}};
  return jww::ReadFailureLine(said);
}

}  // namespace frontend
