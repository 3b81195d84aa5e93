#include "jww/Failure.h"

#include <array>
#include <utility>

namespace jww {

namespace {

std::string English(TJwwErrorKind kind, const std::string& detail) {
  using K = TJwwErrorKind;
  switch (kind) {
    case K::None:
      return "";
    case K::Header:
      return "not a JWW drawing";
    case K::Version:
      return "version " + detail + " is outside 220..700";
    case K::Open:
      return "cannot open: " + detail;
    case K::Truncated:
      return "the drawing is cut short (" + detail + ")";
    case K::Format:
    case K::TooLarge:
      return "not a readable drawing (" + detail + ")";
    case K::Exists:
      return "destination exists";
    case K::Refused:
      return detail;
    case K::Write:
      return "cannot write: " + detail;
    case K::Memory:
      return "out of memory";
    case K::Read:
      return "cannot read: " + detail;
    case K::Changed:
      return "the drawing changed on disk after it was read";
    case K::NoSuchFile:
      return "no such file";
    case K::NotJwwName:
      return "not a .jww file";
    case K::NoFreeName:
      return "every numbered name up to ~99999 is taken";
    case K::PictureLost:
      return "cannot keep the picture " + detail;
    case K::Launch:
      return detail;
    case K::Internal:
      return detail.empty() ? "internal error" : "internal error: " + detail;
  }
  return detail;
}

// Written for people who use Jw_cad: what happened to the drawing, in its terms; a system's own
// message (which comes in English) only where it is the one thing that tells the cause.
std::string Japanese(TJwwErrorKind kind, const std::string& detail) {
  using K = TJwwErrorKind;
  auto with = [&](const std::string& text) {
    return detail.empty() ? text : text + "（" + detail + "）";
  };
  switch (kind) {
    case K::None:
      return "";
    case K::Header:
      return "Jw_cadの図面（JWW）ではありません";
    case K::Version:
      return "バージョン" + detail + "の図面には対応していません（対応はバージョン220～700）";
    case K::Open:
      return with("ファイルを開けません");
    case K::Truncated:
      return "図面が途中で切れています（ファイルが壊れています）";
    case K::Format:
    case K::TooLarge:
      return "図面が壊れているため読めません";
    case K::Exists:
      return "保存先に同じ名前のファイルがあります";
    case K::Refused:
      return "保存先のファイル名が長すぎるか、使えない文字を含んでいます";
    case K::Write:
      return with("保存できません。ディスクの空きと書き込みの権限を確かめてください");
    case K::Memory:
      return "メモリが足りません";
    case K::Read:
      return with("図面を読み込めません");
    case K::Changed:
      return "読み込んだ後に図面のファイルが書き換えられました。もう一度変換してください";
    case K::NoSuchFile:
      return "ファイルが見つかりません";
    case K::NotJwwName:
      return "拡張子が .jww のファイルではありません";
    case K::NoFreeName:
      return "保存先に「~1」から「~99999」までの名前がすべてあります";
    case K::PictureLost:
      return "図面の画像「" + detail + "」を残せません";
    case K::Launch:
      return with("変換プログラムを正しく起動できません");
    case K::Internal:
      return with("予期しないエラーが起きました");
  }
  return detail;
}

}  // namespace

std::string FailureText(TJwwErrorKind kind, const std::string& detail, TLanguage language) {
  return language == TLanguage::Japanese ? Japanese(kind, detail) : English(kind, detail);
}

namespace {

// The kinds by the names a failure line gives them, which other programs read: never renamed.
constexpr std::array<std::pair<TJwwErrorKind, std::string_view>, 19> kKindNames{{
    {TJwwErrorKind::None, "none"},
    {TJwwErrorKind::Header, "header"},
    {TJwwErrorKind::Version, "version"},
    {TJwwErrorKind::Truncated, "truncated"},
    {TJwwErrorKind::Format, "format"},
    {TJwwErrorKind::TooLarge, "too-large"},
    {TJwwErrorKind::Open, "open"},
    {TJwwErrorKind::Write, "write"},
    {TJwwErrorKind::Exists, "exists"},
    {TJwwErrorKind::Refused, "refused"},
    {TJwwErrorKind::Read, "read"},
    {TJwwErrorKind::Memory, "memory"},
    {TJwwErrorKind::NoSuchFile, "no-such-file"},
    {TJwwErrorKind::NotJwwName, "not-jww-name"},
    {TJwwErrorKind::NoFreeName, "no-free-name"},
    {TJwwErrorKind::PictureLost, "picture-lost"},
    {TJwwErrorKind::Launch, "launch"},
    {TJwwErrorKind::Internal, "internal"},
    {TJwwErrorKind::Changed, "changed"},
}};

}  // namespace

std::string FailureLine(const TFailure& failure) {
  std::string_view name = "internal";
  for (const auto& [kind, n] : kKindNames)
    if (kind == failure.kind) name = n;
  std::string line(name);
  line += '\t';
  for (char c : failure.detail) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

TFailure ReadFailureLine(std::string_view line) {
  const size_t tab = line.find('\t');
  if (tab != std::string_view::npos)
    for (const auto& [kind, name] : kKindNames)
      if (name == line.substr(0, tab)) return {kind, std::string(line.substr(tab + 1))};
  return {TJwwErrorKind::Internal, std::string(line)};
}

}  // namespace jww
