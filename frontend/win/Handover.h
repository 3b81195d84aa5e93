// One window per program file and user: a start of Dotsweep.exe with drawings while its window
// is already open hands them to that window and ends. Explorer starts the program once per
// selected file for a menu command, so the window gathers what arrives within a moment of the
// last arrival into one batch; what arrives while a batch runs waits for the next one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace frontend::win {

class TForm1;

// How long the window waits after the last hand-over before it starts their batch.
inline constexpr UINT kGatherMs = 500;

class THandover {
 public:
  // Takes the start-up lock of the program `programPath` for this user's session, so that of
  // programs starting together exactly one opens the window and the others find it. Waits 15
  // seconds at most; a lock that cannot be had leaves this start on its own.
  explicit THandover(const std::string& programPath);
  ~THandover();
  THandover(const THandover&) = delete;
  THandover& operator=(const THandover&) = delete;

  // Hands `files` (made absolute against this process's current folder) to the window of the
  // same program running for this user, which comes to the front; without files it only
  // comes to the front. False when there is none or it is closing: this start opens the window.
  bool PassToRunning(const std::vector<std::string>& files);

  // This process has the window `form`, shown: from now on files handed over go to it, and
  // `files` (its own command line) are the first arrival. Lets the next start in.
  void Serve(TForm1& form, std::vector<std::string> files);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool Take(const COPYDATASTRUCT& data);
  void ToFront();
  void Gathered();
  void Unlock();

  std::wstring key_;  // the name of the lock and the window: the program file and the user
  HANDLE lock_ = nullptr;
  bool locked_ = false;
  HWND window_ = nullptr;
  TForm1* form_ = nullptr;
  std::vector<std::string> pending_;
};

}  // namespace frontend::win
