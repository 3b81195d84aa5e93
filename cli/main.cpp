// dotsweep-cli: the headless tool for scripts and servers.
#include <CLI/CLI.hpp>
#include <iostream>
#include <thread>

#include "cli/info.h"
#include "cli/jsontext.h"
#include "cli/jwcad.h"
#include "cli/preview.h"
#include "cli/sweep.h"
#include "platform/guard.h"
#include "platform/program.h"

namespace {

// The sweep choice as the options spell it.
struct TChoiceWords {
  std::string points = "all", scope = "all";
  jww::TSweepChoice Choice() const {
    return {points == "temporary" ? jww::TSweepPoints::Temporary : jww::TSweepPoints::All,
            scope == "blocks" ? jww::TSweepScope::Blocks : jww::TSweepScope::Whole};
  }
};

void AddChoiceOptions(CLI::App& command, TChoiceWords& words) {
  command
      .add_option("--points", words.points,
                  "Which points go: temporary, or all (real and temporary)")
      ->check(CLI::IsMember({"temporary", "all"}))
      ->capture_default_str();
  command
      .add_option("--scope", words.scope, "Where: blocks (inside block definitions only), or all")
      ->check(CLI::IsMember({"blocks", "all"}))
      ->capture_default_str();
}

// The language of what people read: Japanese for a user who reads it. JSON, which programs
// read, keeps English.
jww::TLanguage UserLanguage() {
  return platform::UserReadsJapanese() ? jww::TLanguage::Japanese : jww::TLanguage::English;
}

int Info(const std::vector<std::string>& files, bool json) {
  int status = 0;
  nlohmann::json all = nlohmann::json::array();
  for (const auto& f : files) {
    cli::TDescription d = cli::DescribeDrawing(f);
    if (!d.info) {
      std::cerr << f << ": " << d.failure.Text(UserLanguage()) << "\n";
      status = 1;
      if (json) all.push_back({{"file", f}, {"error", d.failure.Text()}});
      continue;
    }
    if (json)
      all.push_back(std::move(*d.info));
    else
      std::cout << cli::FormatDescription(*d.info);
  }
  if (json) {
    cli::MakeJsonSafe(all);
    std::cout << all.dump(2) << "\n";
  }
  return status;
}

nlohmann::json ItemJson(const cli::SweepItem& item) {
  nlohmann::json j = {{"source", item.source.string()}, {"ok", item.result.ok}};
  if (!item.destination.empty()) j["destination"] = item.destination.string();
  if (!item.result.ok) {
    j["error"] = item.result.Reason();
    return j;
  }
  const worker::TRemoved& r = item.result.removed;
  j["version"] = item.result.version;
  j["removed"] = {{"temporary", r.Temporary()},
                  {"real", r.Real()},
                  {"top_level", r.TopLevel()},
                  {"in_blocks", r.InBlocks()}};
  return j;
}

int Sweep(const std::vector<std::string>& inputs, cli::SweepOptions& o) {
  std::vector<cli::TArgumentError> errors;
  std::vector<cli::SweepItem> items = cli::PlanSweep(inputs, o, errors);
  const jww::TLanguage language = UserLanguage();
  for (const auto& e : errors) std::cerr << e.argument << ": " << e.failure.Text(language) << "\n";
  o.progress = o.progress && items.size() > 1 && platform::IsTerminal(stderr);
  cli::RunSweep(items, o, o.progress ? &std::cerr : nullptr);
  bool allOk = errors.empty();
  nlohmann::json all = nlohmann::json::array();
  for (const auto& item : items) {
    allOk = allOk && item.result.ok;
    if (o.json)
      all.push_back(ItemJson(item));
    else
      (item.result.ok ? std::cout : std::cerr) << cli::DescribeItem(item, language) << "\n";
  }
  if (o.json) {
    cli::MakeJsonSafe(all);
    std::cout << all.dump(2) << "\n";
  }
  return allOk ? 0 : 1;
}

int Run(int argc, char** argv) {
  platform::UseUtf8Console();
  std::vector<std::string> args = platform::Arguments(argc, argv);
  std::vector<const char*> argPointers;
  for (const auto& a : args) argPointers.push_back(a.c_str());
  CLI::App app{"Removes point entities from Jw_cad drawings (JWW), without a window."};
  app.require_subcommand(1);
  app.allow_windows_style_options(false);  // "/x" is a path on every system, never an option

  auto* info = app.add_subcommand("info", "Show what a drawing holds");
  std::vector<std::string> infoFiles;
  bool infoJson = false;
  info->add_option("FILE", infoFiles, "Drawings to describe")->required();
  info->add_flag("--json", infoJson, "Print one JSON document (an array, one object per file)");

  auto* sweep = app.add_subcommand(
      "sweep", "Write copies of drawings without their points; the sources are never changed");
  std::vector<std::string> inputs;
  TChoiceWords sweepChoice;
  std::string outDir;
  bool beside = false;
  cli::SweepOptions o;
  o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  sweep->add_option("FILE|DIR", inputs, "Drawings, or folders of drawings (*.jww)")->required();
  AddChoiceOptions(*sweep, sweepChoice);
  auto* outOpt =
      sweep->add_option("-o,--output", outDir, "Folder for the results (made if missing)");
  auto* besideOpt = sweep->add_flag("--beside", beside, "Write each result beside its source");
  outOpt->excludes(besideOpt);
  sweep->add_flag("-r,--recursive", o.recursive, "Take drawings in subfolders too");
  sweep->add_option("-j,--jobs", o.jobs, "Drawings converted at once (default: cores)")
      ->check(CLI::Range(1, 256));
  sweep->add_flag("--json", o.json, "Print one JSON array with an object per drawing");
  sweep->add_flag("-n,--dry-run", o.dryRun,
                  "Report what would be removed; no destination, nothing written");
  auto* preview = app.add_subcommand(
      "preview", "Draw a drawing on its paper with the points a sweep would remove marked");
  std::string previewFile, previewOut;
  TChoiceWords previewChoice;
  preview->add_option("FILE", previewFile, "The drawing")->required();
  AddChoiceOptions(*preview, previewChoice);
  preview
      ->add_option("-o,--output", previewOut,
                   cli::CanRenderRaster() ? "Picture to write: .svg, .png or .pdf"
                                          : "Picture to write (.svg)")
      ->required();

  auto* jwcad = app.add_subcommand(
      "jwcad",
      "Run from Jw_cad's external transform (jwcad\\DOTSWEEP.BAT): sweep the drawing "
      "JWC_TEMP.TXT names into a new file beside it and answer in JWC_TEMP.TXT");
  cli::JwcadOptions jwcadOptions;
  jwcad
      ->add_option("--temp", jwcadOptions.temp,
                   "JWC_TEMP.TXT as Jw_cad wrote it; the answer replaces it")
      ->capture_default_str();
  jwcad->add_option("--settings", jwcadOptions.settings,
                    "The window's settings (default: Dotsweep.dat beside the program)");

  try {
    app.parse(static_cast<int>(argPointers.size()), argPointers.data());
    if (sweep->parsed() && outDir.empty() && !beside && !o.dryRun)
      throw CLI::RequiredError("-o DIR or --beside");
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  if (info->parsed()) return Info(infoFiles, infoJson);
  if (jwcad->parsed()) return cli::RunJwcad(jwcadOptions, std::cout, std::cerr);
  if (preview->parsed()) {
    cli::PreviewOptions po;
    po.choice = previewChoice.Choice();
    po.output = previewOut;
    const jww::TFailure failure = cli::Preview(previewFile, po);
    if (!failure) return 0;
    std::cerr << previewFile << ": " << failure.Text(UserLanguage()) << "\n";
    return 1;
  }
  o.choice = sweepChoice.Choice();
  if (!outDir.empty()) o.outDir = outDir;
  o.progress = true;
  return Sweep(inputs, o);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::GuardedMain("dotsweep-cli", [&] { return Run(argc, argv); });
}
