#include "worker/Unit1.h"

#include <charconv>
#include <cmath>

#include "jww/strutil.h"
#include "platform/daycount.h"
#include "platform/paths.h"
#include "settings/DatFile.h"

namespace worker {
namespace {

const char kSettingsName[] = "Dotsweep.dat";

}  // namespace

double TextToFloat(const std::string& s) {
  std::string_view v = s;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '+' || (v.size() != s.size() && v.front() == '-')) return 0;
  double d = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return 0;
  return d;
}

TForm1::TForm1(std::string programPath, std::vector<std::string> args)
    : Now(platform::DayCountNow), programPath_(std::move(programPath)), args_(std::move(args)) {}

void TForm1::FormCreate() {
  AppPath =
      platform::WithTrailingSeparator(std::filesystem::path(programPath_).parent_path().string());
  ReadDatFile(AppPath + kSettingsName);
  Memo1.clear();
  Memo1.push_back(programPath_);
  for (const auto& a : args_) Memo1.push_back(a);
  JwInit();
}

void TForm1::ReadDatFile(const std::string& fn) {
  settings::TDotsweepSettings s = settings::WorkerDefaults(AppPath);
  s.rg1 = rg1;
  s.rg2 = rg2;
  settings::ReadDatFile(fn, s);
  Fm1x = s.Fm1x, Fm1y = s.Fm1y, Fm1w = s.Fm1w, Fm1h = s.Fm1h;
  rb1 = s.rb1, rb2 = s.rb2, rb3 = s.rb3, rb4 = s.rb4, rb5 = s.rb5;
  ed1 = s.ed1, lb1 = s.lb1, lb2 = s.lb2;
  Fidx = s.Fidx;
  gstyle = s.gstyle;
  rg1 = s.rg1, rg2 = s.rg2;
}

void TForm1::JwInit() {
  // The job's own folder inside TEMP, so that two workers never share picture files.
  work_ = TWorkFolder::Beside(AppPath);
  SetUpJobDocument(JWW1, [this] { return work_.Path(); });
}

void TForm1::FormShow() {
  using jww::TJwwErrorKind;
  if (args_.size() != 4) {
    Failure = {TJwwErrorKind::Launch, "expected 4 arguments, got " + std::to_string(args_.size())};
  } else {
    // Every check is made and logged; the failure is the first that failed.
    auto check = [&](int n, bool ok, jww::TFailure why) {
      Memo1.push_back("CHECK" + std::to_string(n) + (ok ? ":OK" : ":NG"));
      if (!ok && !Failure) Failure = std::move(why);
      return ok;
    };
    bool all = true;
    all &= check(1, platform::FileExists(AppPath + kSettingsName),
                 {TJwwErrorKind::Launch, std::string("no settings file ") + kSettingsName});
    all &= check(2, args_[0] == jww::UpperStr("Dotsweep"),
                 {TJwwErrorKind::Launch, "caller " + args_[0] + " is unknown"});
    all &= check(3, Now() >= TextToFloat(args_[1]),
                 {TJwwErrorKind::Launch, "launch time " + args_[1] + " is ahead"});
    all &= check(4, platform::FileExists(args_[2]), {TJwwErrorKind::NoSuchFile, {}});
    all &= check(5, !platform::FileExists(args_[3]), {TJwwErrorKind::Exists, args_[3]});
    if (all) {
      Proc(args_[2], args_[3]);
      Failure = Result->failure;
    }
  }
  // The window closes itself here in every case; the program then ends.
}

void TForm1::Proc(const std::string& src, const std::string& dst) {
  Result = RunJob(JWW1, src, dst, jww::ChoiceOfSettings(rg1, rg2));
}

void TForm1::FormClose() {
  JwFine();
}

void TForm1::JwFine() {
  JwwDataFree(JWW1);
  work_.Remove();
}
}  // namespace worker
