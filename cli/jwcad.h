// `dotsweep-cli jwcad`: the sweep run from inside Jw_cad, as an external transform (外部変形).
// Jw_cad writes JWC_TEMP.TXT, runs the batch file jwcad\DOTSWEEP.BAT in its folder, and reads
// the file back when the batch has ended; the batch calls this. JWC_TEMP.TXT is text in code
// page 932 with CR LF line ends both ways.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace cli {

struct JwcadOptions {
  // What Jw_cad wrote; the batch's folder is the current one ("REM #cd").
  std::filesystem::path temp = "JWC_TEMP.TXT";
  // The window's settings; empty: Dotsweep.dat beside the program.
  std::filesystem::path settings;
};

// The drawing open in Jw_cad as JWC_TEMP.TXT names it on its "file=" line ("REM #hf"), in
// UTF-8; empty when there is none or it names nothing (a drawing never saved).
std::string JwcadDrawing(std::string_view tempBytes);

// Sweeps the drawing JWC_TEMP.TXT names into a new file beside it (its name numbered "~N"
// as `sweep --beside` numbers it; the drawing itself stays as it is), with the choice of
// the window's settings, and writes over JWC_TEMP.TXT the one line Jw_cad then shows: "h#"
// and what was done, or "he" and why nothing was. The same words go to `out`.
// Returns 0 when a new drawing was written, 1 otherwise (said on `err` when not even the
// answer could be given).
int RunJwcad(const JwcadOptions& o, std::ostream& out, std::ostream& err);

}  // namespace cli
