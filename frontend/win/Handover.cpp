#include "frontend/win/Handover.h"

#include <sddl.h>

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <string_view>
#include <utility>

#include "frontend/win/Unit1.h"
#include "platform/win/wide.h"

namespace frontend::win {
namespace {

using platform::win::Narrow;
using platform::win::Widen;

// A message-only window of this class, titled with the key, is what a start looks for.
constexpr wchar_t kHandoverClass[] = L"DotsweepHandover";
// Marks a hand-over among the data other programs might send: "DSWH".
constexpr ULONG_PTR kFilesData = 0x44535748;
constexpr UINT_PTR kGatherTimer = 1;
// Posted to itself by the window that took a hand-over: coming to the front waits until the
// start that handed over has its answer.
constexpr UINT kFrontMsg = WM_APP + 1;
// A running window answers within its message loop, also during a batch or a dialog; one that
// does not answer in this time is taken for stuck.
constexpr UINT kAnswerMs = 15000;
constexpr DWORD kLockMs = 15000;

// The user's security identifier as text: two users in one session keep their own windows.
std::wstring UserText() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::wstring text;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* sid = nullptr;
    if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      ::LocalFree(sid);
    }
  }
  ::CloseHandle(token);
  return text;
}

// The program file as the system names it whichever way it was started (short names, slashes,
// letter case), so that every start of one installed program finds the same window.
std::wstring ProgramName(const std::string& programPath) {
  std::wstring path = Widen(programPath);
  std::wstring full(MAX_PATH, L'\0');
  for (DWORD n; (n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                        nullptr)) != 0;) {
    if (n < full.size()) {
      path.assign(full.c_str(), n);
      break;
    }
    full.resize(n);
  }
  if (const DWORD n = ::GetLongPathNameW(path.c_str(), nullptr, 0); n != 0) {
    std::wstring longer(n, L'\0');
    const DWORD got = ::GetLongPathNameW(path.c_str(), longer.data(), n);
    if (got != 0 && got < n) path.assign(longer.c_str(), got);
  }
  if (const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(),
                                    static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr, 0);
      n > 0) {
    std::wstring upper(static_cast<size_t>(n), L'\0');
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(),
                    static_cast<int>(path.size()), upper.data(), n, nullptr, nullptr, 0);
    path = upper;
  }
  return path;
}

// A name short enough for a lock and a window title: the user and the program, hashed (FNV-1a).
std::wstring KeyOf(const std::string& programPath) {
  const std::wstring text = UserText() + L"|" + ProgramName(programPath);
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : text) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t key[40];
  std::swprintf(key, 40, L"Dotsweep.%016llx", static_cast<unsigned long long>(hash));
  return key;
}

// The files as the running window can open them: its current folder is not this one's.
std::wstring FileList(const std::vector<std::string>& files) {
  std::wstring list;
  for (const std::string& f : files) {
    std::error_code ec;
    const std::filesystem::path given(Widen(f));
    const std::filesystem::path absolute = f.empty() ? given : std::filesystem::absolute(given, ec);
    list += (ec ? given : absolute).wstring();
    list += L'\0';
  }
  return list;
}

std::vector<std::string> FilesOf(const COPYDATASTRUCT& data) {
  std::vector<std::string> files;
  if (!data.lpData || data.cbData % sizeof(wchar_t) != 0) return files;
  const std::wstring_view list(static_cast<const wchar_t*>(data.lpData),
                               data.cbData / sizeof(wchar_t));
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(L'\0', at);
    if (end == std::wstring_view::npos) end = list.size();
    files.push_back(Narrow(list.substr(at, end - at)));
    at = end + 1;
  }
  return files;
}

}  // namespace

THandover::THandover(const std::string& programPath) : key_(KeyOf(programPath)) {
  lock_ = ::CreateMutexW(nullptr, FALSE, (L"Local\\" + key_).c_str());
  if (!lock_) return;
  // An abandoned lock (a start that was killed while it held it) is as good as a free one.
  const DWORD waited = ::WaitForSingleObject(lock_, kLockMs);
  locked_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

THandover::~THandover() {
  if (window_) ::DestroyWindow(window_);
  Unlock();
  if (lock_) ::CloseHandle(lock_);
}

void THandover::Unlock() {
  if (locked_) ::ReleaseMutex(lock_);
  locked_ = false;
}

bool THandover::PassToRunning(const std::vector<std::string>& files) {
  const std::wstring list = FileList(files);
  COPYDATASTRUCT data{};
  data.dwData = kFilesData;
  data.cbData = static_cast<DWORD>(list.size() * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(list.data());
  // Another window of the key may be closing while a newer one runs: each is asked in turn.
  for (HWND w = nullptr; (w = ::FindWindowExW(HWND_MESSAGE, w, kHandoverClass, key_.c_str()));) {
    if (w == window_) continue;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    // The window may take the foreground from this start, which Explorer gave it.
    ::AllowSetForegroundWindow(pid);
    DWORD_PTR taken = FALSE;
    if (::SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs, &taken) &&
        taken == TRUE)
      return true;
  }
  return false;
}

void THandover::Serve(TForm1& form, std::vector<std::string> files) {
  form_ = &form;
  pending_ = std::move(files);
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = Proc;
  c.hInstance = ::GetModuleHandleW(nullptr);
  c.lpszClassName = kHandoverClass;
  ::RegisterClassExW(&c);
  window_ = ::CreateWindowExW(0, kHandoverClass, key_.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              c.hInstance, nullptr);
  if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Started with files, the window waits for the starts that came with it, as for any arrival.
  if (!pending_.empty()) {
    if (window_)
      ::SetTimer(window_, kGatherTimer, kGatherMs, nullptr);
    else
      form.WMDropFiles(std::exchange(pending_, {}));  // alone: the files at once
  }
  Unlock();
}

LRESULT CALLBACK THandover::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<THandover*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == WM_COPYDATA) return self->Take(*reinterpret_cast<COPYDATASTRUCT*>(lp));
  if (self && msg == WM_TIMER && wp == kGatherTimer) {
    self->Gathered();
    return 0;
  }
  if (self && msg == kFrontMsg) {
    self->ToFront();
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

bool THandover::Take(const COPYDATASTRUCT& data) {
  // A window that is closing takes nothing: the start opens a window of its own.
  HWND form = form_->Handle();
  if (data.dwData != kFilesData || !form || form_->CloseAsked()) return false;
  ::PostMessageW(window_, kFrontMsg, 0, 0);
  std::vector<std::string> files = FilesOf(data);
  if (files.empty()) return true;
  pending_.insert(pending_.end(), files.begin(), files.end());
  // Each arrival starts the wait anew.
  ::SetTimer(window_, kGatherTimer, kGatherMs, nullptr);
  return true;
}

void THandover::ToFront() {
  HWND form = form_->Handle();
  if (!form) return;
  if (::IsIconic(form)) ::ShowWindow(form, SW_RESTORE);
  // A dialog the window shows comes first, as a click on the window would bring it.
  ::SetForegroundWindow(::GetLastActivePopup(form));
}

void THandover::Gathered() {
  if (!form_->Handle()) {
    ::KillTimer(window_, kGatherTimer);
    pending_.clear();
    return;
  }
  // While a batch runs, or a dialog of the window waits for the user, the timer keeps
  // ticking; the files start their batch at the first tick after.
  if (form_->Busy() || !::IsWindowEnabled(form_->Handle())) return;
  ::KillTimer(window_, kGatherTimer);
  form_->WMDropFiles(std::exchange(pending_, {}));
}

}  // namespace frontend::win
