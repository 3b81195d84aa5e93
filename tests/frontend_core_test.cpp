// The window's decisions without any window: a host that records what the core asks of it
// runs batches through the real worker.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/Batch.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "scene/Picture.h"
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
  for (const auto& l :
       Logged(bad, b.out / "壊れた.JWW", "変換失敗：Jw_cadの図面（JWW）ではありません"))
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

// A name at the file system's limit already in the destination: its first free number is over
// the limit, so that drawing fails with the reason and starts no worker; the next converts.
TEST(FrontEndCore, ANameTheFileSystemRefusesFailsOnlyThatDrawing) {
  TCoreBatch b;
  const std::string name = std::string(251, 'a') + ".jww";
  const fs::path src = b.in.work / name, good = b.in.work / "plan.jww";
  WriteDrawing(src);
  WriteDrawing(good);
  WriteFile(b.out / name, "taken");
  b.core.WMDropFiles({src.string(), good.string()});
  std::vector<std::string> expected = Logged(
      src, b.out / name, "変換失敗：保存先のファイル名が長すぎるか、使えない文字を含んでいます");
  for (const auto& l : Logged(good, b.out / "plan.jww", "変換完了")) expected.push_back(l);
  EXPECT_EQ(b.host.log, expected);
  EXPECT_EQ(b.host.waits, 1);
  EXPECT_EQ(ReadFile(b.out / name), "taken");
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

// Every row of an entry names its drawing and the sweep the batch made, whatever the choice
// is afterwards: a preview opened from the log shows what the batch removed.
TEST(FrontEndCore, ALogRowNamesTheDrawingOfItsEntryAndTheBatchsSweep) {
  TCoreBatch b;
  const fs::path a = b.in.work / "a b.jww", bad = b.in.work / "壊れた.jww";
  WriteDrawing(a);
  WriteFile(bad, "not a drawing");
  b.host.choices.rg1 = 0;  // temporary points only
  b.host.choices.rg2 = 0;  // inside block definitions only
  b.core.WMDropFiles({a.string(), bad.string()});
  ASSERT_EQ(b.host.log.size(), 6u);
  b.host.choices.rg1 = 1;
  b.host.choices.rg2 = 1;
  using Entry = std::optional<frontend::TLogEntry>;
  const jww::TSweepChoice made{jww::TSweepPoints::Temporary, jww::TSweepScope::Blocks};
  const Entry first = frontend::TLogEntry{a.string(), (b.out / "a b.jww").string(), made};
  const Entry second = frontend::TLogEntry{bad.string(), (b.out / "壊れた.jww").string(), made};
  const struct {
    int row;
    Entry entry;
  } cases[] = {{0, first},  {1, first},  {2, first},        {3, second},
               {4, second}, {5, second}, {6, std::nullopt}, {-1, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(b.core.LogEntryAt(c.row), c.entry) << c.row;

  // The drawing's one point is at the top level, which the batch left alone: its preview marks
  // nothing removed, as the result still holds the point.
  const scene::TViewLoad before = scene::LoadForView(first->source, first->choice);
  const scene::TViewLoad after = scene::LoadForView(first->destination, {});
  ASSERT_TRUE(before.scene && after.scene);
  EXPECT_EQ(before.scene->removedTemporary + before.scene->removedReal, 0);
  EXPECT_EQ(after.scene->keptTemporary, 1);

  // The Escape stop's row names nothing.
  b.host.duringWait = [&] { b.host.escape = true; };
  b.core.WMDropFiles({a.string(), a.string()});
  ASSERT_EQ(b.host.log.size(), 4u);
  EXPECT_EQ(b.core.LogEntryAt(2)->choice,
            (jww::TSweepChoice{jww::TSweepPoints::All, jww::TSweepScope::Whole}));
  EXPECT_EQ(b.core.LogEntryAt(3), std::nullopt);
}

}  // namespace
