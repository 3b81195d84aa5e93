// The window Dotsweep.exe itself, as a user starts it: drawings with Japanese names and blanks
// on its command line, a settings file beside it that chooses the destination folder. It must
// convert them through its worker, log them, and close when asked, saving its settings.
#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "frontend/win/Handover.h"
#include "frontend/win/Unit1.h"
#include "jww/JwwUnit.h"
#include "platform/paths.h"
#include "platform/win/wide.h"
#include "settings/DatFile.h"
#include "tests/drawing.h"
#include "tests/installed.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using platform::win::Narrow;
using platform::win::Widen;

// Under wine a window needs an X display; Windows itself always has a desktop.
bool CanShowWindows() {
  const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
  return !wine || ::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 1;  // more than its end
}

struct TFound {
  DWORD pid;
  HWND form = nullptr;
};

HWND FormOf(DWORD pid) {
  TFound found{pid};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<TFound*>(p);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        wchar_t cls[32] = {};
        ::GetClassNameW(w, cls, 32);
        if (owner != f->pid || std::wstring(cls) != L"TForm1") return TRUE;
        f->form = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.form;
}

HWND ListBoxOf(HWND form) {
  HWND list = nullptr;
  ::EnumChildWindows(
      form,
      [](HWND w, LPARAM p) -> BOOL {
        wchar_t cls[32] = {};
        ::GetClassNameW(w, cls, 32);
        if (_wcsicmp(cls, L"ListBox") != 0) return TRUE;
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list;
}

std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  const auto count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring row(static_cast<size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    row.resize(static_cast<size_t>(
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()))));
    rows.push_back(Narrow(row));
  }
  return rows;
}

// Settings beside the installed window that send every result into `out`.
bool ChooseFolder(const TInstalledWorker& in, const fs::path& out) {
  settings::TDotsweepSettings s =
      settings::FrontEndDefaults(platform::WithTrailingSeparator(in.app.string()));
  s.rb1 = false;
  s.rb4 = true;
  s.ed1 = out.string();
  return settings::WriteDatFile(in.SettingsFile(), s);
}

void WriteDrawing(const fs::path& path) {
  jww::TJwwData doc = NewDrawing(600);
  jww::Append(doc, Point(1, 1, true));
  jww::Append(doc, Point(2, 2, false));
  jww::Append(doc, Line(0, 0, 10, 10));
  doc.MakeBlockTree();
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(doc.FileOut(path, 600));
}

TEST(Window, ConvertsTheCommandLinesDrawingsAndClosesWhenAsked) {
  if (!CanShowWindows()) GTEST_SKIP() << "no display for wine's windows";
  TInstalledWorker in;
  fs::copy_file(DOTSWEEP_WINDOW, in.app / "Dotsweep.exe");
  const fs::path out = in.Folder("結果 フォルダ");
  ASSERT_TRUE(ChooseFolder(in, out));
  // Two drawings of one name from two folders: the second result is numbered.
  const fs::path first = in.work / "図面" / "平面図 1.jww",
                 second = in.work / "別 図面" / "平面図 1.jww";
  WriteDrawing(first);
  WriteDrawing(second);
  WriteFile(in.work / "メモ.txt", "not a drawing");
  const fs::path broken = in.work / "壊れた.jww";
  WriteFile(broken, "not a drawing either");
  const std::string before = ReadFile(first);

  std::wstring line = L"\"" + (in.app / "Dotsweep.exe").wstring() + L"\" \"" + first.wstring() +
                      L"\" \"" + broken.wstring() + L"\" \"" + (in.work / "メモ.txt").wstring() +
                      L"\" \"" + second.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               in.work.wstring().c_str(), &si, &pi));
  ::CloseHandle(pi.hThread);

  // The batch is over once the log holds every entry; the broken drawing's tells why in
  // Japanese.
  const std::vector<std::string> expected = {first.string(),
                                             "→ " + (out / "平面図 1.jww").string(),
                                             "\u3000…… 変換完了",
                                             broken.string(),
                                             "→ " + (out / "壊れた.jww").string(),
                                             "\u3000…… 変換失敗：Jw_cadの図面（JWW）ではありません",
                                             second.string(),
                                             "→ " + (out / "平面図 1~1.jww").string(),
                                             "\u3000…… 変換完了"};
  HWND form = nullptr;
  std::vector<std::string> rows;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;  // it must not end
    if (!form) form = FormOf(pi.dwProcessId);
    if (form) rows = Rows(ListBoxOf(form));
    if (rows.size() >= expected.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(form, nullptr) << "the window never showed";
  EXPECT_EQ(rows, expected);
  wchar_t caption[64] = {};
  ::GetWindowTextW(form, caption, 64);
  EXPECT_EQ(Narrow(caption), "JWWファイル内の点データを削除 [Dotsweep] Ver.1.1");

  // Asked to close, it closes, saving its settings.
  fs::remove(in.SettingsFile());
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  const DWORD waited = ::WaitForSingleObject(pi.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
  DWORD status = 1;
  ::GetExitCodeProcess(pi.hProcess, &status);
  ::CloseHandle(pi.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the window did not close";
  EXPECT_EQ(status, 0u);
  settings::TDotsweepSettings saved;
  ASSERT_TRUE(settings::ReadDatFile(in.SettingsFile(), saved));
  EXPECT_TRUE(saved.rb4);
  EXPECT_EQ(saved.ed1, out.string());

  // Every point gone from both results, the rest kept; the source untouched.
  for (const fs::path& result : {out / "平面図 1.jww", out / "平面図 1~1.jww"}) {
    jww::TJwwData doc;
    ASSERT_TRUE(doc.FileIn(result)) << result.string();
    EXPECT_EQ(doc.EntTenN, 0);
    EXPECT_EQ(doc.EntLineN, 1);
  }
  EXPECT_EQ(ReadFile(first), before);
  EXPECT_EQ(FilesIn(out).size(), 2u);
  EXPECT_TRUE(in.Clean());
}

// A start of the program, ended when the test leaves it running.
struct TStart {
  PROCESS_INFORMATION pi{};
  TStart() = default;
  TStart(const TStart&) = delete;
  TStart& operator=(const TStart&) = delete;
  ~TStart() {
    if (!pi.hProcess) return;
    ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
  }
  // Waits up to `seconds` for the process to end by itself: its exit status, or -1 when it
  // is still running.
  int End(int seconds) {
    if (::WaitForSingleObject(pi.hProcess, seconds * 1000) != WAIT_OBJECT_0) return -1;
    DWORD status = 1;
    ::GetExitCodeProcess(pi.hProcess, &status);
    return static_cast<int>(status);
  }
};

// The program started with `args` in the folder `current`, as Explorer starts a menu command.
void StartWindow(TStart& start, const TInstalledWorker& in, const std::wstring& args,
                 const fs::path& current) {
  std::wstring line = L"\"" + (in.app / "Dotsweep.exe").wstring() + L"\"" + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       current.wstring().c_str(), &si, &start.pi))
    ::CloseHandle(start.pi.hThread);
}

// Explorer starts a menu command once per selected file. Of two starts in quick succession
// one keeps its window and converts both drawings in one batch; the other hands its drawing
// over (given relative to its own current folder) and ends without a window. A start without
// drawings then ends too.
TEST(Window, StartsWithOneDrawingEachMakeOneBatchInOneWindow) {
  if (!CanShowWindows()) GTEST_SKIP() << "no display for wine's windows";
  TInstalledWorker in;
  fs::copy_file(DOTSWEEP_WINDOW, in.app / "Dotsweep.exe");
  const fs::path out = in.Folder("結果");
  ASSERT_TRUE(ChooseFolder(in, out));
  const fs::path first = in.work / "図面" / "平面図.jww", second = in.work / "図面" / "立面図.jww";
  WriteDrawing(first);
  WriteDrawing(second);

  TStart starts[2];
  StartWindow(starts[0], in, L" \"" + first.wstring() + L"\"", in.app);
  StartWindow(starts[1], in, L" 図面\\立面図.jww", in.work);
  ASSERT_NE(starts[0].pi.hProcess, nullptr);
  ASSERT_NE(starts[1].pi.hProcess, nullptr);
  // Whichever start came first keeps the window; the other ends by itself, as a window would
  // not.
  HANDLE both[2] = {starts[0].pi.hProcess, starts[1].pi.hProcess};
  const DWORD ended = ::WaitForMultipleObjects(2, both, FALSE, 30000);
  ASSERT_LT(ended, WAIT_OBJECT_0 + 2) << "neither start ended: no hand-over";
  const int gone = static_cast<int>(ended - WAIT_OBJECT_0), kept = 1 - gone;
  EXPECT_EQ(starts[gone].End(0), 0);

  // The window logs its own command line as it was given, and what came handed over whole.
  const fs::path own = kept == 0 ? first : fs::path("図面") / "立面図.jww",
                 handed = kept == 0 ? second : first;
  const std::vector<std::string> expected = {
      own.string(),    "→ " + (out / own.filename()).string(),    "\u3000…… 変換完了",
      handed.string(), "→ " + (out / handed.filename()).string(), "\u3000…… 変換完了"};
  HWND form = nullptr;
  std::vector<std::string> rows;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline && rows.size() < expected.size()) {
    if (::WaitForSingleObject(starts[kept].pi.hProcess, 0) == WAIT_OBJECT_0) break;
    if (!form) form = FormOf(starts[kept].pi.dwProcessId);
    if (form) rows = Rows(ListBoxOf(form));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(form, nullptr) << "the window never showed";
  // A second batch would have cleared the log of the first.
  EXPECT_EQ(rows, expected);

  // Started again without drawings, the program leaves the open window alone and ends.
  TStart plain;
  StartWindow(plain, in, L"", in.work);
  EXPECT_EQ(plain.End(30), 0) << "a start without drawings opened a second window";
  EXPECT_EQ(FormOf(starts[kept].pi.dwProcessId), form);

  ::PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(starts[kept].End(30), 0) << "the window did not close";
  EXPECT_EQ(FilesIn(out).size(), 2u);
}

// What the shell hands a window for a drop: the paths, each ended by a zero, in UTF-16.
HDROP MakeDrop(const std::vector<fs::path>& paths) {
  std::wstring list;
  for (const fs::path& p : paths) list += p.wstring() + L'\0';
  list += L'\0';
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// Handles what waits for this thread's windows; false once the program is asked to quit.
bool HandleMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return true;
}

// The window in this process: a drop of a drawing whose path is longer than any fixed buffer
// of 512 characters, with a file and a folder that are no drawings; then the choice changed
// and a double click on the log.
TEST(Window, ADropTakesEveryPathWholeAndTheLogOpensItsEntries) {
  if (!CanShowWindows()) GTEST_SKIP() << "no display for wine's windows";
  TInstalledWorker in;
  const fs::path out = in.Folder("出力");
  ASSERT_TRUE(ChooseFolder(in, out));
  std::string deep = in.work.string();
  for (int i = 0; deep.size() < 600; ++i)
    deep += "\\図面 " + std::to_string(i) + std::string(40, 'x');
  std::error_code ec;
  fs::create_directories(fs::path(L"\\\\?\\" + fs::path(deep).native()), ec);
  ASSERT_FALSE(ec) << ec.message();
  const fs::path drawing = fs::path(deep) / "平面図 長い名前.jww";
  WriteDrawing(drawing);
  ASSERT_GT(drawing.wstring().size(), 600u);
  WriteFile(in.work / "メモ.txt", "");

  frontend::win::TForm1 form((in.app / "Dotsweep.exe").string(), {});
  ASSERT_TRUE(form.Show(SW_SHOWNOACTIVATE));
  ASSERT_TRUE(HandleMessages());
  ::SendMessageW(form.Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({in.work / "メモ.txt", drawing, in.work})), 0);
  ASSERT_TRUE(HandleMessages());  // the batch runs once the drop has finished
  const fs::path result = out / "平面図 長い名前.jww";
  EXPECT_EQ(Rows(form.ListBox1), (std::vector<std::string>{drawing.string(), "→ " + result.string(),
                                                           "\u3000…… 変換完了"}));
  EXPECT_TRUE(fs::exists(result));

  // A double click on any row of the entry hands its drawing and the batch's sweep to the
  // window's hook, whatever the choice shown now.
  HWND temporaryOnly = ::FindWindowExW(form.RadioGroup1, nullptr, L"Button", L"仮点だけ削除");
  ASSERT_NE(temporaryOnly, nullptr);
  ::SendMessageW(temporaryOnly, BM_CLICK, 0, 0);
  ASSERT_TRUE(HandleMessages());
  ASSERT_EQ(form.Settings().rg1, 0);
  std::vector<std::pair<std::string, std::string>> opened;
  form.OpenLogEntry = [&](const frontend::TLogEntry& e) {
    EXPECT_EQ(e.choice, (jww::TSweepChoice{jww::TSweepPoints::All, jww::TSweepScope::Whole}));
    opened.emplace_back(e.source, e.destination);
  };
  for (int row : {2, 0}) {
    ::SendMessageW(form.ListBox1, LB_SETCURSEL, row, 0);
    ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(form.ListBox1), LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(form.ListBox1));
  }
  const std::pair<std::string, std::string> entry{drawing.string(), result.string()};
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{entry, entry}));

  ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(HandleMessages());
  EXPECT_EQ(form.Handle(), nullptr);
}

// The window's one message box, shown for it on its thread; none while there is none.
HWND MessageBoxOf(HWND form) {
  std::pair<HWND, HWND> found{form, nullptr};
  ::EnumThreadWindows(
      ::GetWindowThreadProcessId(form, nullptr),
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<std::pair<HWND, HWND>*>(p);
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        if (std::wstring(cls) != L"#32770" || ::GetWindow(w, GW_OWNER) != f->first) return TRUE;
        f->second = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.second;
}

// A drawing handed over while the window is busy waits and is converted after. Here the
// window is busy with its message box (the chosen folder is missing); meanwhile the folder
// appears and another start hands a drawing over, and the box stays past the window's wait.
TEST(Window, ADrawingHandedOverWhileBusyIsConvertedAfter) {
  if (!CanShowWindows()) GTEST_SKIP() << "no display for wine's windows";
  TInstalledWorker in;
  const fs::path out = in.dir / "出力";
  ASSERT_TRUE(ChooseFolder(in, out));
  const fs::path first = in.work / "平面図.jww", second = in.work / "立面図.jww";
  WriteDrawing(first);
  WriteDrawing(second);
  const std::string program = (in.app / "Dotsweep.exe").string();

  frontend::win::THandover served(program);
  frontend::win::TForm1 form(program, {});
  ASSERT_TRUE(form.Show(SW_SHOWNOACTIVATE));
  served.Serve(form, {first.string()});

  std::atomic<bool> boxShown = false, handed = false, done = false;
  std::thread start([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    HWND box = nullptr;
    while (!box && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      box = MessageBoxOf(form.Handle());
    }
    if (box) {
      boxShown = true;
      fs::create_directories(out);
      frontend::win::THandover other(program);
      handed = other.PassToRunning({second.string()});
      std::this_thread::sleep_for(std::chrono::milliseconds(4 * frontend::win::kGatherMs));
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && Rows(form.ListBox1).size() < 3 &&
         !(done && !handed)) {
    if (!HandleMessages()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  start.join();
  ASSERT_TRUE(boxShown) << "the missing folder showed no message box";
  ASSERT_TRUE(handed) << "the busy window did not take the drawing";
  EXPECT_EQ(Rows(form.ListBox1),
            (std::vector<std::string>{second.string(), "→ " + (out / "立面図.jww").string(),
                                      "\u3000…… 変換完了"}));
  EXPECT_EQ(FilesIn(out).size(), 1u);

  ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(HandleMessages());
}

}  // namespace
