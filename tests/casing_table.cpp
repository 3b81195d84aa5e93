// Prints what upper- and lower-casing make of every character that casing changes, one line
// each, and of a few names as drawings hold them, so that two builds can be compared whole.
#include <cstdio>
#include <string>

#include "platform/text.h"
#include "platform/utf8.h"

namespace {

void Line(const char* what, const std::string& in, const std::string& out) {
  std::printf("%s ", what);
  for (unsigned char c : in) std::printf("%02X", c);
  std::printf(" ");
  for (unsigned char c : out) std::printf("%02X", c);
  std::printf("\n");
}

void Both(const std::string& in) {
  const std::string upper = platform::LocaleUpper(in), lower = platform::LocaleLower(in);
  if (upper != in) Line("upper", in, upper);
  if (lower != in) Line("lower", in, lower);
}

}  // namespace

int main() {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char buf[4];
    Both(std::string(buf, platform::utf8::Encode(cp, buf)));
  }
  // Picture names and extensions: half- and full-width letters, kana, Latin with accents,
  // a letter that grows when upper-cased, and bytes that are not UTF-8.
  for (const char* name : {"^@BM%temp%Image01.bmp,1", "ｚｕｍｅｎ＿Ａ.BMP.Gz", "写真ｂ.jpg.gz",
                           "ﾃｽﾄ.Jww", "Café Straße.Bmp", "ΑΒΓ δεζ.png", "\xFF\xFE.gz"})
    Both(name);
  return 0;
}
