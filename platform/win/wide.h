// What the Windows sources of the platform share: UTF-8 ⇄ UTF-16 for the wide system calls,
// path forms that pass the MAX_PATH limit, and system error codes in portable form.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The path for a wide file call: an absolute path too long for the plain form is given the
// "\\?\" prefix (which also needs backslashes only and no "." or ".." parts).
std::wstring SystemPath(const std::filesystem::path& p);

// GetLastError's code as an error_code, in the generic category where one of the portable
// conditions the callers test for fits (file_exists, no_such_file_or_directory, ...).
std::error_code ErrorFrom(DWORD code);
inline std::error_code LastError() {
  return ErrorFrom(::GetLastError());
}

}  // namespace platform::win
