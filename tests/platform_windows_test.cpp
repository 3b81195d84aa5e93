// The Windows platform layer: UTF-8 names reaching the wide system calls whole, long paths,
// sharing modes, no-replace saves, and processes started from one command line.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

TEST(WindowsNames, Utf8TextsBecomeTheRightWidePaths) {
  // Narrow strings are UTF-8 wherever a path is made of them, also beyond the BMP.
  const fs::path p(std::string("図面\\平面図 😀.jww"));
  EXPECT_EQ(p.native(), L"図面\\平面図 \U0001F600.jww");
  EXPECT_EQ(p.string(), "図面\\平面図 😀.jww");
  EXPECT_EQ(p.filename().string(), "平面図 😀.jww");

  ScratchDir dir;
  fs::create_directories(dir.path().string() + "\\図面");
  std::error_code ec;
  File f = File::CreateNew(dir.path().string() + "\\図面\\平面図.jww", ec);
  ASSERT_TRUE(f.IsOpen()) << ec.message();
  ASSERT_TRUE(f.WriteAll("x", 1, ec));
  ASSERT_TRUE(f.Close(ec));
  std::vector<std::wstring> names;
  for (const auto& e : fs::directory_iterator(dir.path() / L"図面"))
    names.push_back(e.path().filename().native());
  EXPECT_EQ(names, std::vector<std::wstring>{L"平面図.jww"});
  EXPECT_TRUE(FileExists(dir.path().string() + "\\図面\\平面図.jww"));
  EXPECT_FALSE(FileExists(dir.path().string() + "\\図面"));
}

TEST(WindowsNames, PathsLongerThanMaxPath) {
  ScratchDir dir;
  const std::string first = dir.path().string() + "\\フォルダ0" + std::string(20, 'x');
  std::string deep = first;
  size_t folders = 1;
  for (; deep.size() < 400; ++folders)
    deep += "\\フォルダ" + std::to_string(folders) + std::string(20, 'x');
  ASSERT_TRUE(MakeUniqueFolder(dir.path().string(), "p").size() > 0);
  std::error_code ec;
  fs::create_directories(fs::path(L"\\\\?\\" + fs::path(deep).native()), ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string file = deep + "\\図面.jww";
  PendingFile p = PendingFile::Create(deep, ".図面", ec);
  ASSERT_TRUE(p.IsOpen()) << ec.message();
  ASSERT_TRUE(p.file().WriteAll("drawing", 7, ec));
  ASSERT_TRUE(p.Commit(file, false, ec)) << ec.message();
  EXPECT_TRUE(FileExists(file));
  File r = File::OpenRead(file, ec);
  ASSERT_TRUE(r.IsOpen()) << ec.message();
  char buf[16];
  EXPECT_EQ(r.Read(buf, sizeof buf, ec), 7u);
  EXPECT_EQ(std::string(buf, 7), "drawing");
  r = File();
  const std::string sub = MakeUniqueFolder(deep, "job-");
  ASSERT_FALSE(sub.empty());
  EXPECT_TRUE(sub.ends_with("\\"));
  EXPECT_TRUE(RemoveEmptyFolder(sub));

  // The standard library's walks, which the runtime's own listing sent to some other folder
  // past MAX_PATH, find the file there and remove every folder.
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) files.push_back(e.path());
  EXPECT_EQ(files, std::vector<fs::path>{fs::path(file)});
  EXPECT_EQ(fs::remove_all(first, ec), folders + 1) << ec.message();
  EXPECT_FALSE(fs::exists(first));
}

TEST(WindowsFiles, ReadersShareWritersAreKeptOut) {
  ScratchDir dir;
  const fs::path f = dir / "a.jww";
  std::error_code ec;
  {
    File w = File::CreateOrTruncate(f, ec);
    ASSERT_TRUE(w.IsOpen());
    EXPECT_FALSE(File::OpenRead(f, ec).IsOpen()) << "a file being written is not read";
  }
  File r1 = File::OpenRead(f, ec);
  ASSERT_TRUE(r1.IsOpen()) << ec.message();
  File r2 = File::OpenRead(f, ec);
  EXPECT_TRUE(r2.IsOpen()) << "readers share";
  EXPECT_FALSE(File::CreateOrTruncate(f, ec).IsOpen()) << "no writer while it is read";
  EXPECT_FALSE(File::OpenRead(dir.path(), ec).IsOpen());
  EXPECT_EQ(ec, std::errc::is_a_directory);
  EXPECT_FALSE(File::OpenRead("NUL", ec).IsOpen()) << "devices are no drawings";
}

TEST(WindowsFiles, ANoReplaceSaveLeavesATakenNameAlone) {
  ScratchDir dir;
  WriteFile(dir / "d.jww", "old");
  std::error_code ec;
  PendingFile p = PendingFile::Create(dir.path(), ".d.jww", ec);
  ASSERT_TRUE(p.IsOpen());
  ASSERT_TRUE(p.file().WriteAll("new", 3, ec));
  EXPECT_FALSE(p.Commit(dir / "d.jww", false, ec));
  EXPECT_EQ(ec, std::errc::file_exists);
  EXPECT_EQ(ReadFile(dir / "d.jww"), "old");
  p = PendingFile();  // the temporary file goes with it
  PendingFile q = PendingFile::Create(dir.path(), ".d.jww", ec);
  ASSERT_TRUE(q.file().WriteAll("new", 3, ec));
  EXPECT_TRUE(q.Commit(dir / "d.jww", true, ec)) << ec.message();
  EXPECT_EQ(ReadFile(dir / "d.jww"), "new");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"d.jww"});
  PendingFile none = PendingFile::Create(dir / "missing", ".x", ec);
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

// Windows' own limits on a name, whatever the file system under it would take: 255 UTF-16
// units (here 256 of Japanese, three bytes each in UTF-8) and no reserved character.
TEST(WindowsFiles, NamesWindowsRefuses) {
  ScratchDir dir;
  std::string kana252;
  for (int i = 0; i < 252; ++i) kana252 += "\xE3\x81\x82";  // あ
  const struct {
    std::string name;
    std::string why;
  } cases[] = {
      {kana252 + ".jww", "destination name too long for the file system: "},
      {"a?b.jww", "destination name not allowed by the file system: "},
      {"a|b.jww", "destination name not allowed by the file system: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    const platform::TFreeName name = platform::UniqueFileName(dir / c.name);
    EXPECT_EQ(name.path, fs::path());
    EXPECT_TRUE(name.refused.starts_with(c.why)) << name.refused;
  }
  EXPECT_EQ(platform::UniqueFileName(dir / "plan.jww").path, dir / "plan.jww");
}

TEST(WindowsProcess, StartsTheWholeCommandLineAndWaitsOnItsHandle) {
  std::error_code ec;
  Process p = Process::Start("cmd.exe /c exit 7", ec);
  ASSERT_TRUE(p.Started()) << ec.message();
  ASSERT_TRUE(testsupport::WaitForEnd(p, "cmd.exe /c exit 7"));
  EXPECT_EQ(p.Status(), 7);
  EXPECT_TRUE(p.HasEnded());
  EXPECT_TRUE(p.WaitEndOrMessage(1000));
  Process missing = Process::Start("\"C:\\no such\\program.exe\" x", ec);
  EXPECT_FALSE(missing.Started());
  EXPECT_TRUE(ec);
}

TEST(WindowsProgram, ItsOwnPathAndFolders) {
  EXPECT_EQ(ProgramPath().filename(), "platform_tests.exe");
  EXPECT_TRUE(ProgramFolder().ends_with("\\"));
  EXPECT_EQ(WithTrailingSeparator("C:\\x"), "C:\\x\\");
  EXPECT_EQ(WithTrailingSeparator("C:/x/"), "C:/x/");
  EXPECT_TRUE(SystemTempFolder().ends_with("\\"));
}

}  // namespace
