// `dotsweep-cli preview` and `sweep --dry-run` on the real drawings: valid pictures whose
// removed marks are the points the real sweep takes out, and a dry run that writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/cli_run.h"
#include "tests/drawing.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

using TRun = CommandRun;

TRun Shell(const std::string& cmd) {
  return RunCommand(cmd);
}

size_t Count(const std::string& s, const std::regex& re) {
  return std::distance(std::sregex_iterator(s.begin(), s.end(), re), std::sregex_iterator());
}

bool HaveXmllint() {
  return Shell("command -v xmllint").status == 0;
}

const char* const kSettings[] = {"--points temporary --scope blocks",
                                 "--points temporary --scope all", "--points all --scope blocks",
                                 "--points all --scope all"};

TEST(PreviewCorpus, RemovedMarksAreThePointsTheSweepRemoves) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool lint = HaveXmllint();
  ScratchDir dir;
  const std::regex removed("class=\"removed "), temporary("class=\"removed temporary");
  int compared = 0;
  for (const fs::path& f : files) {
    for (const char* setting : kSettings) {
      SCOPED_TRACE(f.filename().string() + " " + setting);
      const fs::path svg = dir / "p.svg";
      ASSERT_EQ(
          Cli(std::string("preview ") + setting + " -o " + Quote(svg) + " " + Quote(f)).status, 0);
      if (lint) {
        EXPECT_EQ(Shell("xmllint --noout " + Quote(svg)).status, 0);
      }
      const std::string picture = ReadFile(svg);
      const fs::path out = dir / "out";
      const TRun real =
          Cli(std::string("sweep --json ") + setting + " -o " + Quote(out) + " " + Quote(f));
      fs::remove_all(out);
      ASSERT_EQ(real.status, 0);
      const auto r = nlohmann::json::parse(real.out).at(0).at("removed");
      const TRun dry = Cli(std::string("sweep --json --dry-run ") + setting + " " + Quote(f));
      ASSERT_EQ(dry.status, 0);
      const auto d = nlohmann::json::parse(dry.out).at(0);
      EXPECT_EQ(d.at("removed"), r);
      EXPECT_FALSE(d.contains("destination"));
      if (picture.find("<g class=\"sweep\">") == std::string::npos) ADD_FAILURE() << "no marks";
      // A point inside a definition is drawn once per placement (the scene tests show it),
      // so the marks equal the sweep's count when no removed point sits in a definition.
      if (r.at("in_blocks") != 0) continue;
      EXPECT_EQ(Count(picture, removed),
                r.at("temporary").get<size_t>() + r.at("real").get<size_t>());
      EXPECT_EQ(Count(picture, temporary), r.at("temporary").get<size_t>());
      ++compared;
    }
  }
  std::printf("compared %d drawing × setting pairs\n", compared);
}

TEST(PreviewCli, DryRunWritesNothingAndNamesNoDestination) {
  ScratchDir dir;
  jww::TJwwData doc = NewDrawing(600);
  jww::Append(doc, Point(0, 0, true));
  jww::Append(doc, Point(1, 0, false));
  fs::create_directories(dir / "in");
  Save(doc, dir / "in" / "plan.jww", 600);
  const TRun r = Cli("sweep --dry-run --points temporary " + Quote(dir / "in"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, (dir / "in" / "plan.jww").string() +
                       ": removed 1 point (1 temporary, 0 real; 1 top level, 0 in blocks)\n");
  const TRun withOut = Cli("sweep --dry-run -o " + Quote(dir / "out") + " " + Quote(dir / "in"));
  EXPECT_EQ(withOut.status, 0);
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in", "in/plan.jww"}));
  // A failure is reported as the real sweep reports it.
  WriteFile(dir / "bad.jww", "not a drawing");
  EXPECT_EQ(Cli("sweep --dry-run " + Quote(dir / "bad.jww")).status, 1);
}

TEST(PreviewCli, WritesValidSvgForHostileTextsAndRefusesNonDrawings) {
  ScratchDir dir;
  jww::TJwwData doc = NewDrawing(600);
  jww::Append(doc, Text("<&\"'> \xFF\xFE bad bytes", 0, 0));
  jww::Append(doc, Point(0, 0, true));
  Save(doc, dir / "t.jww", 600);
  ASSERT_EQ(Cli("preview -o " + Quote(dir / "t.svg") + " " + Quote(dir / "t.jww")).status, 0);
  const std::string svg = ReadFile(dir / "t.svg");
  EXPECT_NE(svg.find("&lt;&amp;&quot;&apos;&gt;"), std::string::npos);
  EXPECT_EQ(Count(svg, std::regex("class=\"removed temporary\"")), 1u);
  if (HaveXmllint()) {
    EXPECT_EQ(Shell("xmllint --noout " + Quote(dir / "t.svg")).status, 0);
  }
  WriteFile(dir / "bad.jww", "JwwData.");
  EXPECT_EQ(Cli("preview -o " + Quote(dir / "b.svg") + " " + Quote(dir / "bad.jww")).status, 1);
  EXPECT_FALSE(fs::exists(dir / "b.svg"));
}

}  // namespace
