// Paths as both programs use them: their own folder, extensions, and free output names.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// The program's own file, and its folder with a trailing separator.
std::filesystem::path ProgramPath();
std::string ProgramFolder();

// `folder` with a trailing separator added unless it has one.
std::string WithTrailingSeparator(std::string folder);

// The extension of a path's file name: from its last "." on, empty when there is none.
std::string ExtensionOf(const std::filesystem::path& p);

// Whether the file name's extension is ".jww" in any letter case: the test of every program
// for a drawing's name.
bool HasJwwExtension(const std::filesystem::path& p);

// What the file system makes of a name an output would take.
struct TNameCheck {
  enum class State {
    Free,     // nothing is there (a folder on the way may still be missing)
    Taken,    // something is there: a file, a folder, a link
    Refused,  // the file system will not have this name, or cannot say
  };
  State state = State::Free;
  std::string why;  // for Refused, in words for people, naming the path
};
TNameCheck CheckNewName(const std::filesystem::path& p);
// The refusals, in the same words on every system.
TNameCheck NameTooLong(const std::filesystem::path& p);
TNameCheck NameNotAllowed(const std::filesystem::path& p);
TNameCheck NameUnusable(const std::filesystem::path& p, const std::error_code& ec);

// The first free name for an output: `p` itself when nothing is there, else p without its
// extension + "~" + n + the extension, for n = 1 .. 99999; `taken` says which other names
// count as taken besides those already there. The search stops at the first name the file
// system refuses: a longer one would be refused too.
struct TFreeName {
  std::filesystem::path path;  // empty when there is none
  std::string refused;         // then the file system's refusal, or empty: every number is taken
};
TFreeName UniqueFileName(const std::filesystem::path& p,
                         const std::function<bool(const std::filesystem::path&)>& taken = {});

bool FileExists(const std::filesystem::path& p);

// Makes a new folder with a unique name starting with `prefix` inside `parent`; returns it
// with a trailing separator, or empty when none could be made.
std::string MakeUniqueFolder(const std::string& parent, const std::string& prefix);
// Removes `folder` only when it is empty; false when it is not, or not there.
bool RemoveEmptyFolder(const std::string& folder);
// The system's folder for temporary files, with a trailing separator.
std::string SystemTempFolder();

}  // namespace platform
