// Why a load, a save or a conversion failed, and the words for it: one list of kinds and one
// table of texts for the library, the job, the worker, the windows and the command line.
#pragma once

#include <string>
#include <string_view>

namespace jww {

// Why a load, a save or a conversion failed: one list for the library and the programs that
// convert drawings with it; FailureText gives the words. The first three are Jw_cad's own
// messages.
enum class TJwwErrorKind {
  None,
  Header,     // "JWW-Header Error": not the signature of a drawing
  Version,    // "JWW-Version Error": version outside 220..700
  Truncated,  // "File I/O Error": the file ends where data must follow
  Format,     // "File I/O Error": data that no drawing holds (an unknown class name)
  TooLarge,   // a declared count larger than the rest of the file could hold
  Open,       // the file cannot be opened or created
  Write,      // a write, flush or rename failed
  Exists,     // a save that may not replace found the destination taken
  Refused,    // the file system will not have the destination's name (too long, not allowed)
  Read,       // the operating system reported a read error
  Changed,    // the source was rewritten between the load and the save that copies from it
  Memory,     // allocation failed
  // A conversion's own, before or after the library's part:
  NoSuchFile,   // the source is not there
  NotJwwName,   // the source's name does not end ".jww"
  NoFreeName,   // every numbered name of the destination is taken
  PictureLost,  // a picture the drawing holds cannot be kept
  Launch,       // the worker was started wrongly (its arguments, its settings file, its caller)
  Internal,     // something no part of the conversion expected
};

// The languages failures are told in.
enum class TLanguage { English, Japanese };

// A failure of the kind with its particulars, in words for people: the one table of them.
std::string FailureText(TJwwErrorKind kind, const std::string& detail,
                        TLanguage language = TLanguage::English);

// A failure as every part reports it: its kind and its particulars (a system's message, a
// version, a name); kind None is no failure.
struct TFailure {
  TJwwErrorKind kind = TJwwErrorKind::None;
  std::string detail;
  explicit operator bool() const { return kind != TJwwErrorKind::None; }
  std::string Text(TLanguage language = TLanguage::English) const {
    return FailureText(kind, detail, language);
  }
  bool operator==(const TFailure&) const = default;
};

// The failure of a search for a free destination name that found none: `refused` holds the
// file system's refusal, or nothing when every numbered name is taken.
inline TFailure NamingFailure(const std::string& refused) {
  return {refused.empty() ? TJwwErrorKind::NoFreeName : TJwwErrorKind::Refused, refused};
}

// A failure as one line for another program to read back, so that it can tell it in its own
// language: the kind's name, a tab, the particulars (line breaks made blanks).
std::string FailureLine(const TFailure& failure);
// The failure such a line holds; a line that names no kind is an internal failure saying
// what the line says.
TFailure ReadFailureLine(std::string_view line);

}  // namespace jww
