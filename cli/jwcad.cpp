#include "cli/jwcad.h"

#include <ostream>
#include <system_error>
#include <vector>

#include "cli/sweep.h"
#include "jww/PointSweep.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/DatFile.h"

namespace cli {
namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& p, std::string& bytes, std::error_code& ec) {
  platform::File f = platform::File::OpenRead(p, ec);
  if (ec) return false;
  bytes.resize(f.Size(ec));
  if (ec) return false;
  bytes.resize(f.Read(bytes.data(), bytes.size(), ec));
  return !ec;
}

// Jw_cad reads the file back as soon as the batch has ended: it gets the whole answer or
// the file as it was, never a line cut short.
bool WriteAnswer(const fs::path& temp, const std::string& line, std::error_code& ec) {
  const std::string bytes = platform::Utf8ToCp932(line) + "\r\n";
  const fs::path folder = temp.has_parent_path() ? temp.parent_path() : fs::path(".");
  platform::PendingFile f = platform::PendingFile::Create(folder, "JWC_TEMP", ec);
  return !ec && f.file().WriteAll(bytes.data(), bytes.size(), ec) && f.Commit(temp, true, ec);
}

// What Jw_cad shows after a sweep: the new drawing's name, and the points by Jw_cad's names.
std::string Done(const SweepItem& item) {
  const worker::TRemoved& r = item.result.removed;
  const std::string name = "図面「" + item.destination.filename().string() + "」を同じフォルダに";
  if (r.Total() == 0) return name + "作りました（削除した点はありません）";
  return "点を削除した" + name + "作りました（仮点 " + std::to_string(r.Temporary()) + "・実点 " +
         std::to_string(r.Real()) + "）";
}

std::string Failed(const fs::path& drawing, const jww::TFailure& failure) {
  return "図面「" + drawing.filename().string() + "」から点を削除できません：" +
         failure.Text(jww::TLanguage::Japanese);
}

}  // namespace

std::string JwcadDrawing(std::string_view bytes) {
  constexpr std::string_view kKey = "file=";
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    // No byte of a double-byte character is a blank or a line end, so the cut is safe.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
      line = line.substr(1, line.size() - 2);
    return platform::Cp932ToUtf8(line);
  }
  return {};
}

int RunJwcad(const JwcadOptions& o, std::ostream& out, std::ostream& err) {
  std::string bytes;
  std::error_code ec;
  if (!ReadWhole(o.temp, bytes, ec)) {
    err << o.temp.string() << ": " << jww::TFailure{jww::TJwwErrorKind::Read, ec.message()}.Text()
        << "\n";
    return 1;
  }

  bool ok = false;
  std::string answer;
  const std::string drawing = JwcadDrawing(bytes);
  if (drawing.empty()) {
    // Jw_cad names no file for a drawing that has never been saved.
    answer = "he図面がまだ保存されていません。保存してから実行してください";
  } else {
    const std::string appPath = platform::ProgramFolder();
    settings::TDotsweepSettings s = settings::FrontEndDefaults(appPath);
    settings::ReadDatFile(o.settings.empty() ? fs::path(appPath + "Dotsweep.dat") : o.settings, s);
    SweepOptions so;  // beside the source, one drawing
    so.choice = jww::ChoiceOfSettings(s.rg1, s.rg2);
    const fs::path src = drawing;
    jww::TFailure failure{jww::TJwwErrorKind::NotJwwName, {}};  // a folder, should one be named
    SweepItem item;
    if (!fs::is_directory(src, ec)) {
      std::vector<TArgumentError> errors;
      std::vector<SweepItem> items = PlanSweep({drawing}, so, errors);
      if (!errors.empty()) {
        failure = errors.front().failure;
      } else if (!items.empty()) {
        RunSweep(items, so, nullptr);
        item = std::move(items.front());
        ok = item.result.ok;
        failure = item.result.failure;
      }
    }
    answer = ok ? "h#" + Done(item) : "he" + Failed(src, failure);
  }

  out << answer.substr(2) << "\n";
  if (!WriteAnswer(o.temp, answer, ec)) {
    err << o.temp.string() << ": " << jww::TFailure{jww::TJwwErrorKind::Write, ec.message()}.Text()
        << "\n";
    return 1;
  }
  return ok ? 0 : 1;
}

}  // namespace cli
