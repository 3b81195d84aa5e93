// `dotsweep-cli jwcad` as Jw_cad's external transform runs it: JWC_TEMP.TXT in, the new
// drawing beside the saved one, the answer line back in JWC_TEMP.TXT.
#include <gtest/gtest.h>

#include "cli/jwcad.h"
#include "platform/text.h"
#include "settings/DatFile.h"
#include "tests/cli_run.h"
#include "tests/drawing.h"

namespace {

namespace fs = std::filesystem;
using namespace jww;
using namespace testsupport;

// Points at the top level and in a block definition: 3 temporary and 2 real, 1 and 1.
void MakeDrawing(const fs::path& p) {
  TJwwData doc = DrawingWithPoints(3, 2);
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(doc.FileOut(p, 600));
}

// JWC_TEMP.TXT as Jw_cad writes it for "REM #hf" and "REM #h0": the check mark "hq" first,
// the drawing's full path when it has been saved, then the current settings; code page 932,
// CR LF.
std::string JwcTemp(const std::string& fileLine) {
  std::string t = "hq\r\n";
  if (!fileLine.empty()) t += platform::Utf8ToCp932(fileLine) + "\r\n";
  for (const char* line : {"hk 0", "hs 1 100 30 30 30 1 1 1 1 30 30 1 30 30 30 1",
                           "hcw 2 2.5 3 4 5 6 7 8 9 10", "hch 2 2.5 3 4 5 6 7 8 9 10",
                           "hcd 0 0 0.5 0.5 0.5 0.5 1 1 1 1", "lg0", "ly0", "lc1", "lt1", "cn3"})
    t += std::string(line) + "\r\n";
  return t;
}

TEST(CliJwcad, FindsTheDrawingJwCadNames) {
  // "表" and "ソ" end in byte 0x5C, a backslash when read byte by byte.
  const std::string path = "C:\\Users\\設計 ソ\\表 平面図.jww";
  struct Case {
    std::string bytes, drawing;
  } cases[] = {
      {JwcTemp("file=" + path), path},
      {"hq\nfile=" + platform::Utf8ToCp932(path) + " \r\nhk 0\r\n", path},
      {"hq\r\nfile=\"" + platform::Utf8ToCp932(path) + "\"\r\n", path},
      {"hq\r\nfile=" + platform::Utf8ToCp932(path), path},  // no line end at the end
      {JwcTemp(""), ""},                                    // a drawing never saved
      {JwcTemp("file="), ""},
      {"hq\r\n# file=C:\\a.jww\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::JwcadDrawing(c.bytes), c.drawing) << Hex(c.bytes);
}

TEST(CliJwcad, AnswersJwCadAsTheSweepBesideWould) {
  struct Case {
    const char* what;
    bool saved = true;
    std::string content;     // the drawing's bytes; empty: a drawing with points
    int rg1 = -2, rg2 = -2;  // the settings file's choice; -2: no settings file
    const char* sweepFlags;  // the `sweep --beside` that makes the same drawing
    std::string answer;      // in UTF-8, without its CR LF
  } cases[] = {
      {"temporary points of the whole drawing", true, "", 0, 1, "--points temporary --scope all",
       "h#点を削除した図面「表 平面図 1~1.jww」を同じフォルダに作りました（仮点 4・実点 0）"},
      {"no settings file: the window's defaults", true, "", -2, -2, "--points all --scope all",
       "h#点を削除した図面「表 平面図 1~1.jww」を同じフォルダに作りました（仮点 4・実点 3）"},
      {"a drawing never saved", false, "", -2, -2, "",
       "he図面がまだ保存されていません。保存してから実行してください"},
      {"a broken drawing", true, "not a drawing", -2, -2, "",
       "he図面「表 平面図 1.jww」から点を削除できません：Jw_cadの図面（JWW）ではありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const fs::path folder = dir / "図面 フォルダ";
    const fs::path drawing = folder / "表 平面図 1.jww";
    if (c.content.empty()) {
      MakeDrawing(drawing);
    } else {
      fs::create_directories(folder);
      WriteFile(drawing, c.content);
    }
    const std::string before = ReadFile(drawing);
    if (c.rg1 != -2) {
      settings::TDotsweepSettings s = settings::FrontEndDefaults("/opt/dotsweep/");
      s.rg1 = c.rg1, s.rg2 = c.rg2;
      ASSERT_TRUE(settings::WriteDatFile(dir / "Dotsweep.dat", s));
    }
    WriteFile(dir / "JWC_TEMP.TXT", JwcTemp(c.saved ? "file=" + drawing.string() : ""));

    CommandRun r = Cli("jwcad --temp " + Quote(dir / "JWC_TEMP.TXT") + " --settings " +
                       Quote(dir / "Dotsweep.dat"));
    EXPECT_EQ(r.status, c.answer.starts_with("h#") ? 0 : 1);
    EXPECT_EQ(r.out, c.answer.substr(2) + "\n");
    const std::string answer = ReadFile(dir / "JWC_TEMP.TXT");
    EXPECT_EQ(answer, platform::Utf8ToCp932(c.answer) + "\r\n") << Hex(answer);
    EXPECT_EQ(ReadFile(drawing), before) << "the drawing in Jw_cad was changed";

    if (!c.answer.starts_with("h#")) {
      EXPECT_EQ(FilesIn(folder), std::vector<std::string>{drawing.filename().string()});
      continue;
    }
    const fs::path reference = dir / "reference" / drawing.filename();
    fs::create_directories(reference.parent_path());
    fs::copy_file(drawing, reference);
    ASSERT_EQ(Cli(std::string("sweep --beside ") + c.sweepFlags + " " + Quote(reference)).status,
              0);
    EXPECT_EQ(ReadFile(folder / "表 平面図 1~1.jww"),
              ReadFile(reference.parent_path() / "表 平面図 1~1.jww"));
  }
}

TEST(CliJwcad, ARealDrawing) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus of real drawings";
  ScratchDir dir;
  const fs::path drawing = dir / "実図面 1.jww";
  fs::copy_file(files.front(), drawing);
  WriteFile(dir / "JWC_TEMP.TXT", JwcTemp("file=" + drawing.string()));
  CommandRun r =
      Cli("jwcad --temp " + Quote(dir / "JWC_TEMP.TXT") + " --settings " + Quote(dir / "none.dat"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(ReadFile(dir / "JWC_TEMP.TXT").starts_with("h#"));
  ASSERT_EQ(
      Cli("sweep --points all --scope all -o " + Quote(dir / "ref") + " " + Quote(drawing)).status,
      0);
  EXPECT_EQ(ReadFile(dir / "実図面 1~1.jww"), ReadFile(dir / "ref" / "実図面 1.jww"));
  EXPECT_EQ(ReadFile(drawing), ReadFile(files.front()));
}

TEST(CliJwcad, WithoutJwcTempNothingIsWritten) {
  ScratchDir dir;
  CommandRun r = Cli("jwcad --temp " + Quote(dir / "JWC_TEMP.TXT"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

}  // namespace
