#include "cli/sweep.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>

#include "platform/paths.h"
#include "worker/WorkFolder.h"

namespace cli {
namespace fs = std::filesystem;

namespace {

// The .jww files of a folder, and with `recursive` of its subfolders, sorted so that runs
// name their outputs alike. A folder that cannot be read is an error, never an empty one.
void DrawingsIn(const fs::path& dir, bool recursive, std::vector<fs::path>& found,
                std::vector<TArgumentError>& errors) {
  std::error_code ec;
  std::vector<fs::path> folders;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    if (recursive && it->is_directory(ignored) && !it->is_symlink(ignored))
      folders.push_back(it->path());
    else if (it->is_regular_file(ignored) && platform::HasJwwExtension(it->path()))
      found.push_back(it->path());
  }
  if (ec) errors.push_back({dir.string(), {jww::TJwwErrorKind::Read, ec.message()}});
  for (const fs::path& sub : folders) DrawingsIn(sub, recursive, found, errors);
}

}  // namespace

std::vector<SweepItem> PlanSweep(const std::vector<std::string>& args, const SweepOptions& o,
                                 std::vector<TArgumentError>& errors) {
  std::vector<SweepItem> items;
  std::set<fs::path> given;  // destinations handed out in this run
  auto add = [&](const fs::path& src, const fs::path& relative) {
    fs::path dst = o.outDir ? *o.outDir / relative : src.parent_path() / src.filename();
    SweepItem item;
    item.source = src;
    item.wanted = dst;
    if (o.dryRun) {
      items.push_back(std::move(item));
      return;
    }
    platform::TFreeName name =
        platform::UniqueFileName(dst, [&](const fs::path& p) { return given.count(p) > 0; });
    item.destination = std::move(name.path);
    if (item.destination.empty()) item.result.failure = jww::NamingFailure(name.refused);
    if (!item.destination.empty()) given.insert(item.destination);
    items.push_back(std::move(item));
  };
  for (const auto& a : args) {
    const fs::path p = a;
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (fs::is_directory(status)) {
      std::vector<fs::path> found;
      DrawingsIn(p, o.recursive, found, errors);
      std::sort(found.begin(), found.end());
      for (const auto& f : found) add(f, f.lexically_relative(p));
    } else if (fs::exists(status)) {
      add(p, p.filename());
    } else if (status.type() == fs::file_type::not_found) {
      errors.push_back({a, {jww::TJwwErrorKind::NoSuchFile, {}}});
    } else {
      errors.push_back({a, {jww::TJwwErrorKind::Read, ec.message()}});
    }
  }
  return items;
}

void RunSweep(std::vector<SweepItem>& items, const SweepOptions& o, std::ostream* progress) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::mutex out;
  // Another run writing into the same folder may take a name between the plan and the save:
  // the save refuses to replace it, and the item moves on to the next free number.
  std::mutex naming;
  std::set<fs::path> given;
  for (const SweepItem& item : items)
    if (!item.destination.empty()) given.insert(item.destination);
  auto nextName = [&](const fs::path& wanted) {
    std::lock_guard<std::mutex> lock(naming);
    platform::TFreeName name =
        platform::UniqueFileName(wanted, [&](const fs::path& p) { return given.count(p) > 0; });
    if (!name.path.empty()) given.insert(name.path);
    return name;
  };
  auto work = [&] {
    // Each worker thread has its document and its own picture folder.
    worker::TWorkFolder folder = worker::TWorkFolder::Private();
    jww::TKeptDrawing doc;
    worker::SetUpJobDocument(doc, [&folder] { return folder.Path(); });
    // A dry run unpacks no picture: it writes nothing, not even in its working folder.
    if (o.dryRun) doc.Doc.BindImageExp = doc.Doc.BindImageExr = false;
    for (size_t i = next++; i < items.size(); i = next++) {
      SweepItem& item = items[i];
      // An item the plan found no name for keeps the plan's reason.
      if (o.dryRun || !item.destination.empty()) {
        std::error_code ec;
        if (item.destination.has_parent_path())
          fs::create_directories(item.destination.parent_path(), ec);
        try {
          if (o.dryRun) {
            item.result = worker::DryRunJob(doc, item.source, o.choice);
          } else {
            item.result = worker::RunJob(doc, item.source, item.destination, o.choice,
                                         [&](const fs::path&) { return nextName(item.wanted); });
            if (item.result.ok) item.destination = item.result.destination;
          }
        } catch (const std::exception& e) {
          // One drawing that breaks the job must not end the whole run.
          item.result = {};
          item.result.failure = {jww::TJwwErrorKind::Internal, e.what()};
        } catch (...) {
          item.result = {};
          item.result.failure = {jww::TJwwErrorKind::Internal, {}};
        }
      }
      worker::JwwDataFree(doc);
      const size_t n = ++done;
      if (progress) {
        std::lock_guard<std::mutex> lock(out);
        *progress << "\r\033[K[" << n << "/" << items.size() << "] "
                  << item.source.filename().string() << std::flush;
      }
    }
  };
  const size_t threads = std::max<size_t>(1, std::min<size_t>(o.jobs, items.size()));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  if (progress) *progress << "\r\033[K" << std::flush;
}

std::string DescribeItem(const SweepItem& item, jww::TLanguage language) {
  const std::string src = item.source.string();
  if (!item.result.ok) return src + ": " + item.result.failure.Text(language);
  const worker::TRemoved& r = item.result.removed;
  std::string line =
      (item.destination.empty() ? src : src + " → " + item.destination.string()) + ": ";
  const auto n = [](int64_t v) { return std::to_string(v); };
  if (language == jww::TLanguage::Japanese) {
    if (r.Total() == 0) return line + "削除する点はありません";
    return line + "点を" + n(r.Total()) + "個削除（仮点 " + n(r.Temporary()) + "、実点 " +
           n(r.Real()) + "／図面上 " + n(r.TopLevel()) + "、ブロック内 " + n(r.InBlocks()) + "）";
  }
  if (r.Total() == 0) return line + "no points removed";
  return line + "removed " + n(r.Total()) + " point" + (r.Total() == 1 ? "" : "s") + " (" +
         n(r.Temporary()) + " temporary, " + n(r.Real()) + " real; " + n(r.TopLevel()) +
         " top level, " + n(r.InBlocks()) + " in blocks)";
}

}  // namespace cli
