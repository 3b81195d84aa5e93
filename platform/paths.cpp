/*
 * Path helpers for output names: extensions, folders with a trailing separator, and the search for
 * a free name, which asks CheckNewName about each candidate in turn and stops at the first free or
 * refused one.
 */
#include "platform/paths.h"

#include "platform/text.h"

namespace platform {

std::string ProgramFolder() {
  return WithTrailingSeparator(ProgramPath().parent_path().string());
}

std::string WithTrailingSeparator(std::string folder) {
  constexpr char native = static_cast<char>(std::filesystem::path::preferred_separator);
  // An empty folder becomes the separator alone, and '/' counts as a separator on every system.
  if (folder.empty() || (folder.back() != '/' && folder.back() != native)) folder += native;
  return folder;
}

std::string ExtensionOf(const std::filesystem::path& p) {
  const std::string name = p.filename().string();
  // Searched in the file name only: "a.tar.gz" gives ".gz", and ".profile" gives the whole name.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool HasJwwExtension(const std::filesystem::path& p) {
  // Upper-cased by the user's locale, as the window has always compared it.
  return LocaleUpper(ExtensionOf(p)) == ".JWW";
}

TNameCheck NameTooLong(const std::filesystem::path& p) {
  return {TNameCheck::State::Refused,
          "destination name too long for the file system: " + p.string()};
}

TNameCheck NameNotAllowed(const std::filesystem::path& p) {
  return {TNameCheck::State::Refused,
          "destination name not allowed by the file system: " + p.string()};
}

TNameCheck NameUnusable(const std::filesystem::path& p, const std::error_code& ec) {
  return {TNameCheck::State::Refused,
          "cannot use the destination name " + p.string() + ": " + ec.message()};
}

TFreeName UniqueFileName(const std::filesystem::path& p,
                         const std::function<bool(const std::filesystem::path&)>& taken) {
  const std::string ext = ExtensionOf(p);
  const std::string full = p.string();
  // For "out/plan.jww" the stem is "out/plan", and the later candidates are "out/plan~1.jww",
  // "out/plan~2.jww" and so on.
  const std::string stem = full.substr(0, full.size() - ext.size());
  for (int n = 0; n <= 99999; ++n) {
    std::filesystem::path candidate =
        n == 0 ? p : std::filesystem::path(stem + "~" + std::to_string(n) + ext);
    // Names the caller counts as taken are skipped without asking the file system.
    if (taken && taken(candidate)) continue;
    TNameCheck check = CheckNewName(candidate);
    if (check.state == TNameCheck::State::Free) return {std::move(candidate), {}};
    if (check.state == TNameCheck::State::Refused) return {{}, std::move(check.why)};
  }
  // Every number is taken, so both the path and the refusal are empty.
  return {};
}

}  // namespace platform
