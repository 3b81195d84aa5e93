/*
 * Tests the settings values and the settings file kept beside the program. TextToBool and
 * TextToInt are checked on single strings first. The file is written with WriteDatFile and read
 * with ReadDatFile into a TDotsweepSettings that starts from FrontEndDefaults. Each file test
 * works in its own ScratchDir, so one test's files cannot affect another.
 */
#include <gtest/gtest.h>

#include "settings/DatFile.h"
#include "tests/support.h"

namespace {

using namespace settings;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

// Spellings of "true" from one to four letters, in any case, count as true, and so do "on" and a
// few full-width or symbol forms. Anything with a space, an extra letter or a full-width Latin
// letter is false. BoolToText writes only "1" or "0".
TEST(SettingsValues, TextToBool) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true},    {"T", true},    {"t", true},      {"tr", true},     {"tru", true},
      {"true", true}, {"TRUE", true}, {"on", true},     {"On", true},     {"１", true},
      {"○", true},    {"真", true},   {"正", true},     {"0", false},     {"", false},
      {"1 ", false},  {" 1", false},  {"yes", false},   {"truee", false}, {"Ｔ", false},
      {"ｔ", false},  {"off", false}, {"false", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(TextToBool(text), want) << text;
  EXPECT_EQ(BoolToText(true), "1");
  EXPECT_EQ(BoolToText(false), "0");
}

// Only a whole, optionally signed decimal that fits in int32 gives a number; everything else gives
// 0. For example, "2147483648" is one past INT32_MAX, so it reads as 0, while "-2147483648" is
// kept.
TEST(SettingsValues, TextToInt) {
  const std::pair<const char*, int32_t> cases[] = {
      {"50", 50},
      {"-3", -3},
      {"+7", 7},
      {"0", 0},
      {"", 0},
      {"12abc", 0},
      {" 5", 0},
      {"5 ", 0},
      {"--1", 0},
      {"+-1", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"1.5", 0},
      {"１", 0},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(TextToInt(text), want) << text;
}

// A missing file makes ReadDatFile return false and leaves the defaults untouched. The front end
// starts with rg1 1 and the worker with rg1 0.
TEST(SettingsFile, MissingFileKeepsTheDefaults) {
  ScratchDir dir;
  TDotsweepSettings s = FrontEndDefaults("/opt/app/");
  EXPECT_FALSE(ReadDatFile(dir / "Dotsweep.dat", s));
  EXPECT_EQ(s, FrontEndDefaults("/opt/app/"));
  EXPECT_EQ(s.lb2, "/opt/app/");
  EXPECT_EQ(s.rg1, 1);
  EXPECT_EQ(WorkerDefaults("/x/").rg1, 0);
  EXPECT_EQ(WorkerDefaults("/x/").rg2, 0);
  EXPECT_EQ(WorkerDefaults("/x/").Fm1w, 480);
}

// The file ends its lines with CRLF, has sixteen lines and stores text in code page 932. Reading
// it into defaults built from another folder must give back every field, lb2 included.
TEST(SettingsFile, WritesSixteenCodePageLinesAndReadsThemBack) {
  ScratchDir dir;
  TDotsweepSettings s = FrontEndDefaults("/opt/app/");
  s.Fm1x = -20;
  s.rb1 = false;
  s.rb4 = true;
  s.ed1 = "/home/利用者/図面";
  s.gstyle = "Fusion";
  s.rg1 = 0;
  ASSERT_TRUE(WriteDatFile(dir / "Dotsweep.dat", s));
  const std::string bytes = ReadFile(dir / "Dotsweep.dat");
  EXPECT_EQ(bytes.substr(0, 9), "-20\r\n50\r\n");
  EXPECT_NE(bytes.find("\x97\x98\x97\x70\x8e\xd2"), std::string::npos) << "利用者 in code page 932";
  size_t lines = 0;
  for (size_t i = bytes.find("\r\n"); i != std::string::npos; i = bytes.find("\r\n", i + 2))
    ++lines;
  EXPECT_EQ(lines, 16u);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\r\n0\r\n1\r\n");
  TDotsweepSettings back = FrontEndDefaults("/elsewhere/");
  EXPECT_TRUE(ReadDatFile(dir / "Dotsweep.dat", back));
  EXPECT_EQ(back, s);
}

TEST(SettingsFile, ShortAndDamagedFiles) {
  ScratchDir dir;
  // Fourteen lines: which points and where read as 0.
  WriteFile(dir / "a.dat",
            "1\r\n2\r\n3\r\n4\r\nON\r\n0\r\n0\r\n0\r\n0\r\n/x\r\n/y\r\n/z\r\n2\r\nFusion\r\n");
  TDotsweepSettings s = FrontEndDefaults("/");
  ReadDatFile(dir / "a.dat", s);
  EXPECT_EQ(s.Fm1x, 1);
  EXPECT_TRUE(s.rb1);
  EXPECT_EQ(s.gstyle, "Fusion");
  EXPECT_EQ(s.rg1, 0);
  EXPECT_EQ(s.rg2, 0);
  // Bad numbers give 0, bad Booleans false; lone LF line ends read as well.
  WriteFile(dir / "b.dat", "12abc\nx\n\n\nyes\n");
  s = FrontEndDefaults("/");
  ReadDatFile(dir / "b.dat", s);
  EXPECT_EQ(s.Fm1x, 0);
  EXPECT_EQ(s.Fm1y, 0);
  EXPECT_FALSE(s.rb1);
  EXPECT_EQ(s.lb2, "");
  EXPECT_EQ(s.gstyle, "");
  EXPECT_EQ(s.Fidx, 0);
}

// A save that fails (here: no such folder) reports it; what a failed save leaves of an
// old file is a fault test's.
TEST(SettingsFile, ASaveIntoAMissingFolderFails) {
  ScratchDir dir;
  // WriteDatFile does not create missing parent folders, so nothing may appear under dir after the
  // failed save.
  EXPECT_FALSE(WriteDatFile(dir / "no" / "such" / "Dotsweep.dat", FrontEndDefaults("/")));
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

}  // namespace
