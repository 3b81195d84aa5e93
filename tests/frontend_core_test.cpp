// The window's decisions without any window: a host that records what the core asks of it
// runs batches through the real worker.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/Batch.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tests/drawing.h"
#include "tests/installed.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

class TRecordingHost : public frontend::TFrontEndHost {
 public:
  settings::TDotsweepSettings choices = settings::FrontEndDefaults("/");
  std::vector<std::string> log, messages;
  int waits = 0, logShown = 0, closes = 0;
  bool escape = false;
  std::function<void()> duringWait;  // what the user does while a worker runs

  settings::TDotsweepSettings Choices() const override { return choices; }
  void ShowChoices(const settings::TDotsweepSettings& s) override { choices = s; }
  void EnableFolderField(bool) override {}
  std::string KnownFolder(frontend::TKnownFolder) const override { return "/nonexistent"; }
  std::string DecimalPoint() const override { return "."; }
  bool EscapeHeld() const override { return escape; }
  void WaitForWorker(platform::Process& worker) override {
    ++waits;
    if (duringWait) duringWait();
    WaitForEnd(worker, "the batch's worker");
  }
  std::optional<frontend::TFileAnswer> OpenFiles(const frontend::TFileRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> BrowseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Message(const std::string& text) override { messages.push_back(text); }
  void ClearLog() override { log.clear(); }
  void AppendLog(const std::string& line) override { log.push_back(line); }
  void ShowLog() override { ++logShown; }
  void CloseWindow() override { ++closes; }
};

void WriteDrawing(const fs::path& path) {
  jww::TJwwData doc = NewDrawing(600);
  jww::Append(doc, Point(1, 1, true));
  doc.MakeBlockTree();
  ASSERT_TRUE(doc.FileOut(path, 600));
}

// The window's installed folder with the core of its window, the destination "指定フォルダ".
struct TCoreBatch {
  TInstalledWorker in;
  TRecordingHost host;
  frontend::TFrontEnd core{(in.app / "Dotsweep").string(), host};
  fs::path out = in.Folder("out");

  TCoreBatch() {
    core.FormCreate();
    host.choices.rb1 = false;
    host.choices.rb4 = true;
    host.choices.ed1 = out.string();
  }
};

std::vector<std::string> Logged(const fs::path& src, const fs::path& dst,
                                const std::string& outcome) {
  return {src.string(), "→ " + dst.string(), "\u3000…… " + outcome};
}

TEST(FrontEndCore, ABatchLogsEveryDrawingWithTheReasonOfAFailure) {
  TCoreBatch b;
  const fs::path good = b.in.work / "plan.jww", bad = b.in.work / "壊れた.JWW";
  WriteDrawing(good);
  WriteFile(bad, "not a drawing");
  WriteFile(b.in.work / "notes.txt", "");
  b.core.WMDropFiles({good.string(), (b.in.work / "notes.txt").string(), b.in.work.string(),
                      bad.string(), good.string()});
  std::vector<std::string> expected = Logged(good, b.out / "plan.jww", "変換完了");
  for (const auto& l : Logged(bad, b.out / "壊れた.JWW", "変換失敗 (not a JWW drawing)"))
    expected.push_back(l);
  for (const auto& l : Logged(good, b.out / "plan~1.jww", "変換完了")) expected.push_back(l);
  EXPECT_EQ(b.host.log, expected);
  EXPECT_EQ(b.host.waits, 3);
  EXPECT_EQ(b.host.logShown, 1);
  EXPECT_TRUE(fs::exists(b.out / "plan~1.jww"));
  EXPECT_FALSE(fs::exists(b.out / "壊れた.JWW"));
  // The worker read the settings saved at the start of the batch.
  settings::TDotsweepSettings saved;
  ASSERT_TRUE(settings::ReadDatFile(b.in.SettingsFile(), saved));
  EXPECT_EQ(saved.ed1, b.out.string());
  EXPECT_TRUE(saved.rb4);
  EXPECT_FALSE(b.core.Busy());
}

TEST(FrontEndCore, InputAndACloseDuringABatchWaitForItsEnd) {
  TCoreBatch b;
  const fs::path a = b.in.work / "a.jww", c = b.in.work / "c.jww";
  WriteDrawing(a);
  WriteDrawing(c);
  int asked = 0;
  b.host.duringWait = [&] {
    if (asked++ > 0) return;
    EXPECT_TRUE(b.core.Busy());
    b.core.WMDropFiles({c.string()});  // refused: the queue stays that of the running batch
    b.core.Label3Click();              // refused likewise, no dialog
    EXPECT_FALSE(b.core.CloseQuery());
    EXPECT_EQ(b.host.closes, 0);
  };
  b.core.WMDropFiles({a.string(), c.string()});
  // The running worker finished; the batch stopped before the next file and closed the
  // window once it had ended.
  EXPECT_EQ(b.host.log, Logged(a, b.out / "a.jww", "変換完了"));
  EXPECT_EQ(b.host.waits, 1);
  EXPECT_EQ(b.host.closes, 1);
  EXPECT_TRUE(b.core.CloseQuery());
  // Escape is asked once before each file.
  b.host.escape = true;
  b.core.WMDropFiles({a.string()});
  EXPECT_EQ(b.host.log, std::vector<std::string>{"[ESC]を押しましたので中断します。"});
  EXPECT_EQ(b.host.waits, 1);
}

TEST(FrontEndCore, TheWorkersCommandLineIsBuiltWithoutAWindow) {
  TCoreBatch b;
  b.core.Now = [] { return 45000.25; };
  const std::string line = b.core.WorkerCommandLine("/d/say \"hi\"\\.jww", "/o/a b.jww");
  // The worker's name without an extension: Windows adds ".exe" to a program named so.
  const std::string worker = platform::WithTrailingSeparator(b.in.app.string()) + "DotsweepSub";
  EXPECT_EQ(line, "\"" + worker +
                      "\" DOTSWEEP 45000.25000000 \"/d/say \\\"hi\\\"\\.jww\" "
                      "\"/o/a b.jww\"");
  EXPECT_EQ(platform::SplitCommandLine(line),
            (std::vector<std::string>{worker, "DOTSWEEP", "45000.25000000", "/d/say \"hi\"\\.jww",
                                      "/o/a b.jww"}));
  EXPECT_EQ(frontend::DayCountText(45000.25, ","), "45000,25000000");
}

TEST(FrontEndCore, ALogRowNamesTheDrawingOfItsEntry) {
  const std::vector<std::string> log = {"C:\\図面\\平面図 1.jww",
                                        "→ D:\\結果\\平面図 1.jww",
                                        "\u3000…… 変換完了",
                                        "/w/b.jww",
                                        "→ /o/b~1.jww",
                                        "\u3000…… 変換失敗 (not a JWW drawing)",
                                        "[ESC]を押しましたので中断します。"};
  using Entry = std::optional<std::pair<std::string, std::string>>;
  const Entry first = std::pair{log[0], std::string("D:\\結果\\平面図 1.jww")};
  const Entry second = std::pair{log[3], std::string("/o/b~1.jww")};
  const struct {
    int row;
    Entry entry;
  } cases[] = {{0, first},  {1, first},        {2, first},         {3, second},      {4, second},
               {5, second}, {6, std::nullopt}, {-1, std::nullopt}, {7, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(frontend::LogEntryAt(log, c.row), c.entry) << c.row;
  // A log cut after its source or arrow row names nothing there.
  EXPECT_EQ(frontend::LogEntryAt({log[0]}, 0), std::nullopt);
  EXPECT_EQ(frontend::LogEntryAt({log[1], log[2]}, 1), std::nullopt);
  // The real batch's log reads back through it.
  TCoreBatch b;
  const fs::path a = b.in.work / "a b.jww";
  WriteDrawing(a);
  b.core.WMDropFiles({a.string()});
  ASSERT_EQ(b.host.log.size(), 3u);
  EXPECT_EQ(frontend::LogEntryAt(b.host.log, 2),
            (Entry{std::pair{a.string(), (b.out / "a b.jww").string()}}));
}

}  // namespace
