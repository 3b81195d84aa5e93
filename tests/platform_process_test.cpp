#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support.h"

namespace {

using platform::SplitCommandLine;
using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    std::string line;
    Args args;
  };
  const Case cases[] = {
      {R"("C:\Program Files\DotsweepSub.exe" DOTSWEEP 46366.50000000 "C:\a b\x.jww" "D:\y.jww")",
       {R"(C:\Program Files\DotsweepSub.exe)", "DOTSWEEP", "46366.50000000", R"(C:\a b\x.jww)",
        R"(D:\y.jww)"}},
      {"prog a  b\tc", {"prog", "a", "b", "c"}},
      {R"(prog "a b" c)", {"prog", "a b", "c"}},
      {R"(prog a\\b a\"b)", {"prog", R"(a\\b)", R"(a"b)"}},
      {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
      {R"(prog "a\\\" b")", {"prog", R"(a\" b)"}},
      {R"(prog "" x)", {"prog", "", "x"}},
      {R"(prog "a""b")", {"prog", R"(a"b)"}},
      {R"(prog a"b c"d)", {"prog", "ab cd"}},
      {R"("C:\a\" b)", {R"(C:\a\)", "b"}},  // no backslash rules in the program name
      {"My Prog.exe x", {"My", "Prog.exe", "x"}},
      {"prog   ", {"prog"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Process, StartsWaitsAndReports) {
  testsupport::ScratchDir dir;
  std::error_code ec;
  platform::Process p = platform::Process::Start(
      "\"/bin/sh\" -c \"echo $0 > '" + (dir / "out").string() + "'\" \"two words\"", ec);
  ASSERT_TRUE(p.Started()) << ec.message();
  const int status = p.Wait();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(p.HasEnded());
  EXPECT_EQ(testsupport::ReadFile(dir / "out"), "two words\n");

  platform::Process missing = platform::Process::Start("\"/no/such/program\" x", ec);
  if (missing.Started()) {
    // posix_spawn may report a missing program only through the child's exit status.
    EXPECT_EQ(WEXITSTATUS(missing.Wait()), 127);
  } else {
    EXPECT_TRUE(ec);
  }
}

TEST(Process, HasEndedNeverBlocks) {
  std::error_code ec;
  platform::Process p = platform::Process::Start("/bin/sleep 5", ec);
  ASSERT_TRUE(p.Started());
  EXPECT_FALSE(p.HasEnded());
  p.Kill();
  p.Wait();
  EXPECT_TRUE(p.HasEnded());
}

TEST(Process, StandardErrorReachesTheCallerWhenAsked) {
  std::error_code ec;
  // More than a pipe holds: the child never waits for the caller to read.
  platform::Process p =
      platform::Process::Start("/bin/sh -c \"head -c 200000 /dev/zero >&2\"", ec, true);
  ASSERT_TRUE(p.Started()) << ec.message();
  p.Wait();
  EXPECT_EQ(p.Errors(), std::string(64 * 1024, '\0')) << "the first 64 KiB are kept";
  platform::Process q = platform::Process::Start("/bin/sh -c \"echo why >&2; exit 3\"", ec, true);
  while (!q.HasEnded()) q.Errors();
  EXPECT_EQ(q.Errors(), "why\n");
  platform::Process quiet = platform::Process::Start("/bin/true", ec, true);
  quiet.Wait();
  EXPECT_EQ(quiet.Errors(), "");
}

TEST(Paths, UniqueFileName) {
  testsupport::ScratchDir dir;
  auto free = [](const std::filesystem::path& p) { return platform::UniqueFileName(p).path; };
  EXPECT_EQ(free(dir / "plan.jww"), dir / "plan.jww");
  testsupport::WriteFile(dir / "plan.jww", "");
  EXPECT_EQ(free(dir / "plan.jww"), dir / "plan~1.jww");
  testsupport::WriteFile(dir / "plan~1.jww", "");
  EXPECT_EQ(free(dir / "plan.jww"), dir / "plan~2.jww");
  std::filesystem::create_directory(dir / "plan~2.jww");  // nothing is written where a folder is
  EXPECT_EQ(free(dir / "plan.jww"), dir / "plan~3.jww");
  testsupport::WriteFile(dir / "PLAN.JWW", "");
  EXPECT_EQ(free(dir / "PLAN.JWW"), dir / "PLAN~1.JWW") << "the extension's case kept";
  testsupport::WriteFile(dir / "noext", "");
  EXPECT_EQ(free(dir / "noext"), dir / "noext~1");
  testsupport::WriteFile(dir / "a.b.jww", "");
  EXPECT_EQ(free(dir / "a.b.jww"), dir / "a.b~1.jww");
  EXPECT_EQ(free(dir / "made/later/plan.jww"), dir / "made/later/plan.jww")
      << "folders still to be made do not refuse a name";
  testsupport::WriteFile(dir / "full.jww", "");
  for (int n = 1; n <= 99999; ++n)
    testsupport::WriteFile(dir / ("full~" + std::to_string(n) + ".jww"), "");
  const platform::TFreeName none = platform::UniqueFileName(dir / "full.jww");
  EXPECT_EQ(none.path, std::filesystem::path());
  EXPECT_EQ(none.refused, "") << "every number taken is no refusal";
}

// A name the file system refuses is never taken for a free one nor for a taken one: the search
// stops at it, with the reason, and names no file.
TEST(Paths, UniqueFileNameStopsAtARefusedName) {
  testsupport::ScratchDir dir;
  const std::string at251(251, 'a');  // with ".jww" at the limit; "~1" takes it over
  testsupport::WriteFile(dir / (at251 + ".jww"), "");
  const std::filesystem::path file = dir / "file";
  testsupport::WriteFile(file, "");
  const struct {
    std::filesystem::path wanted;
    std::string why;
  } cases[] = {
      {dir / (at251 + ".jww"),
       "destination name too long for the file system: " + (dir / (at251 + "~1.jww")).string()},
      {dir / (std::string(300, 'b') + ".jww"),
       "destination name too long for the file system: " +
           (dir / (std::string(300, 'b') + ".jww")).string()},
      {dir / "missing" / (std::string(300, 'c') + ".jww"),
       "destination name too long for the file system: " +
           (dir / "missing" / (std::string(300, 'c') + ".jww")).string()},
      {file / "plan.jww", "cannot use the destination name " + (file / "plan.jww").string() + ": " +
                              std::make_error_code(std::errc::not_a_directory).message()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted.string().substr(0, 80));
    const platform::TFreeName name = platform::UniqueFileName(c.wanted);
    EXPECT_EQ(name.path, std::filesystem::path());
    EXPECT_EQ(name.refused, c.why);
  }
}

TEST(Paths, ExtensionsAndSeparators) {
  EXPECT_EQ(platform::ExtensionOf("/a.b/plan.JWW"), ".JWW");
  EXPECT_EQ(platform::ExtensionOf("/a.b/plan"), "");
  EXPECT_EQ(platform::ExtensionOf("plan.jww.bak"), ".bak");
  EXPECT_EQ(platform::WithTrailingSeparator("/x"), "/x/");
  EXPECT_EQ(platform::WithTrailingSeparator("/x/"), "/x/");
  EXPECT_EQ(platform::WithTrailingSeparator(""), "/");
  EXPECT_EQ(platform::ProgramPath().filename(), "platform_tests");
  EXPECT_TRUE(platform::ProgramFolder().ends_with("/"));
}

}  // namespace
