// The built DotsweepSub answering its launch checks, started by one command line exactly as
// the window builds it, with names the window hands over: Japanese, blanks, apostrophes.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/daycount.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "settings/DatFile.h"
#include "tests/drawing.h"

namespace {

using namespace jww;
using namespace testsupport;
namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) {
  return "\"" + p.string() + "\"";
}

std::string Time(double dayCount) {
  char t[32];
  std::snprintf(t, sizeof t, "%.8f", dayCount);
  return t;
}

// Runs the worker of `app` with the pieces after its quoted path, and waits for it.
void Launch(const fs::path& exe, const std::string& rest) {
  std::error_code ec;
  platform::Process p = platform::Process::Start(Quoted(exe) + " " + rest, ec);
  ASSERT_TRUE(p.Started()) << ec.message();
  WaitForEnd(p, "the worker started as " + Quoted(exe) + " " + rest);
}

TEST(WorkerLaunch, OnlyAGoodLaunchWritesTheDestination) {
  ScratchDir dir;
  const fs::path app = dir / "プログラム フォルダ";
  const fs::path drawings = dir / "図面";
  fs::create_directories(app);
  fs::create_directories(drawings);
  const fs::path exe = app / fs::path(DOTSWEEP_SUB).filename();
  fs::copy_file(DOTSWEEP_SUB, exe);
  ASSERT_TRUE(settings::WriteDatFile(
      app / "Dotsweep.dat",
      settings::FrontEndDefaults(platform::WithTrailingSeparator(app.string()))));

  TJwwData doc = NewDrawing(600);
  Append(doc, Line(0, 0, 1, 1));
  Append(doc, Point(1, 1, true));
  const fs::path src = drawings / "平面図 (1) 'A'.jww";
  const std::string bytes = Save(doc, src, 600);
  const fs::path taken = drawings / "既存.jww";
  WriteFile(taken, "mine");

  const std::string now = Time(platform::DayCountNow());
  const std::string later = Time(platform::DayCountNow() + 1);
  struct Case {
    const char* what;
    std::string args;  // after the program
    bool converts;
  };
  int n = 0;
  auto dst = [&] { return drawings / ("結果 " + std::to_string(++n) + ".jww"); };
  const Case cases[] = {
      {"a caller in lower case", "dotsweep " + now + " " + Quoted(src), false},
      {"another caller", "DOTSWEEPX " + now + " " + Quoted(src), false},
      {"a launch time after the worker's clock", "DOTSWEEP " + later + " " + Quoted(src), false},
      {"a missing source", "DOTSWEEP " + now + " " + Quoted(drawings / "無い.jww"), false},
      {"three arguments", "DOTSWEEP " + now, false},
      {"a good launch", "DOTSWEEP " + now + " " + Quoted(src), true},
      {"a launch time of long ago", "DOTSWEEP 1.00000000 " + Quoted(src), true},
  };
  for (const auto& c : cases) {
    const fs::path out = dst();
    Launch(exe, c.args + " " + Quoted(out));
    EXPECT_EQ(fs::exists(out), c.converts) << c.what;
    if (c.converts) {
      TJwwData back;
      ASSERT_TRUE(back.FileIn(out)) << c.what << ": " << back.FailureText();
      EXPECT_EQ(back.EntTenN, 0) << c.what;
      EXPECT_EQ(back.EntLineN, 1) << c.what;
    }
  }
  // An existing destination is never touched.
  Launch(exe, "DOTSWEEP " + now + " " + Quoted(src) + " " + Quoted(taken));
  EXPECT_EQ(ReadFile(taken), "mine");
  EXPECT_EQ(ReadFile(src), bytes) << "the source is never changed";
  // Without its settings file beside it the worker refuses every launch.
  fs::remove(app / "Dotsweep.dat");
  const fs::path out = dst();
  Launch(exe, "DOTSWEEP " + now + " " + Quoted(src) + " " + Quoted(out));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(app / "TEMP"));
}

}  // namespace
