/*
 * Converts the sixteen-line settings file to and from TDotsweepSettings. ReadDatFile loads the
 * whole file and splits it into lines. It converts each line from code page 932 and fills fields
 * strictly by position, using TextToInt and TextToBool for the numeric and flag lines.
 * WriteDatFile emits the same fields in the same order with CR LF ends. It builds a complete copy
 * beside the target and replaces the target only after that copy is written and synced.
 */
#include "settings/DatFile.h"

#include <charconv>
#include <vector>

#include "platform/file.h"
#include "platform/text.h"

namespace settings {

// Every field keeps the struct's own initial value except lb2, which is set to the given folder.
TDotsweepSettings FrontEndDefaults(const std::string& appPath) {
  TDotsweepSettings s;
  s.lb2 = appPath;
  return s;
}

// Differs from the front end's defaults only in rg1 and rg2 being 0 rather than the struct's 1.
// These values matter when there is no file, since ReadDatFile then leaves the struct untouched.
TDotsweepSettings WorkerDefaults(const std::string& appPath) {
  TDotsweepSettings s = FrontEndDefaults(appPath);
  s.rg1 = 0;
  s.rg2 = 0;
  return s;
}

int32_t TextToInt(std::string_view line) {
  std::string_view digits = line;
  // One leading plus is stripped because from_chars does not accept it. The next check then
  // refuses "+-5", which would otherwise parse as -5. "+12" gives 12, while "+" and "" give 0.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || (digits.size() != line.size() && digits.front() == '-')) return 0;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Overflow and trailing text both give 0: "2147483648" and "12 " yield 0, and "-7" yields -7.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return v;
}

bool TextToBool(std::string_view line) {
  static constexpr std::string_view kTrue[] = {"T",  "TR", "TRU", "TRUE", "1",
                                               "１", "○",  "ON",  "真",   "正"};
  // The comparison is whole-line and exact after upper-casing, so "true" and "On" count but " 1"
  // or "yes" do not. Anything unmatched, the empty line included, is false.
  const std::string upper = platform::LocaleUpper(line);
  for (auto t : kTrue)
    if (upper == t) return true;
  return false;
}

std::string BoolToText(bool value) {
  // TextToBool reads "1" back as true and "0" as false, since "0" is not in its list.
  return value ? "1" : "0";
}

namespace {

// Splits at CR LF, and also at a lone CR or LF, as a line reader does.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // A CR directly followed by LF is consumed as one break, so "a\r\n\nb" yields "a", "", "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // An unterminated last line is kept, but an empty tail is not, so text ending in CR LF gets no
  // extra empty line.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace

bool ReadDatFile(const std::filesystem::path& path, TDotsweepSettings& s) {
  std::error_code ec;
  // A missing path or a directory returns false and leaves s untouched.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  platform::File f = platform::File::OpenRead(path, ec);
  // A file that exists but cannot be opened still counts as present: the function returns true
  // with s unchanged.
  if (!f.IsOpen()) return true;
  std::string raw;
  char buf[4096];
  while (true) {
    const size_t n = f.Read(buf, sizeof buf, ec);
    raw.append(buf, n);
    // The loop stops on a read error, on a short read taken as the end, or once more than 1 MiB
    // has gathered. The bytes already read are parsed regardless.
    if (ec || n < sizeof buf || raw.size() > (1u << 20)) break;  // ample for 16 lines
  }
  const std::vector<std::string> lines = SplitLines(raw);
  auto line = [&](size_t i) {
    // Lines past the end of the file become empty strings, so those fields turn into 0, false or
    // empty text rather than keeping their prior values.
    return i < lines.size() ? platform::Cp932ToUtf8(lines[i]) : std::string();
  };
  s.Fm1x = TextToInt(line(0));
  s.Fm1y = TextToInt(line(1));
  s.Fm1w = TextToInt(line(2));
  s.Fm1h = TextToInt(line(3));
  s.rb1 = TextToBool(line(4));
  s.rb2 = TextToBool(line(5));
  s.rb3 = TextToBool(line(6));
  s.rb4 = TextToBool(line(7));
  s.rb5 = TextToBool(line(8));
  s.ed1 = line(9);
  s.lb1 = line(10);
  s.lb2 = line(11);
  s.Fidx = TextToInt(line(12));
  s.gstyle = line(13);
  s.rg1 = TextToInt(line(14));
  s.rg2 = TextToInt(line(15));
  return true;
}

bool WriteDatFile(const std::filesystem::path& path, const TDotsweepSettings& s) {
  std::string text;
  // Each value is converted to code page 932 and ended with CR LF, the layout that SplitLines
  // reads back.
  auto put = [&](const std::string& v) { text += platform::Utf8ToCp932(v) + "\r\n"; };
  put(std::to_string(s.Fm1x));
  put(std::to_string(s.Fm1y));
  put(std::to_string(s.Fm1w));
  put(std::to_string(s.Fm1h));
  put(BoolToText(s.rb1));
  put(BoolToText(s.rb2));
  put(BoolToText(s.rb3));
  put(BoolToText(s.rb4));
  put(BoolToText(s.rb5));
  put(s.ed1);
  put(s.lb1);
  put(s.lb2);
  put(std::to_string(s.Fidx));
  put(s.gstyle);
  put(std::to_string(s.rg1));
  put(std::to_string(s.rg2));
  // Written beside the old file and put in its place only when complete: a full disk, a
  // read-only folder or a killed window leaves the old file as it was. Without a settings
  // file every worker would fail its first launch check.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code ec;
  // The temporary copy goes in the destination's own folder, named after the file with a leading
  // dot.
  platform::PendingFile f =
      platform::PendingFile::Create(folder, "." + path.filename().string(), ec);
  // The chain short-circuits, so Commit runs only after WriteAll and Sync have both succeeded. Any
  // false result means the target was not replaced.
  return f.IsOpen() && f.file().WriteAll(text.data(), text.size(), ec) && f.file().Sync(ec) &&
         f.Commit(path, /*replace=*/true, ec);
}

}  // namespace settings
