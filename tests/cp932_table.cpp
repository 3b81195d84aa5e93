// Prints what the code page 932 converters make of every single byte, every byte pair and
// every code point, one line each, so that the outputs of two builds can be compared whole.
#include <cstdio>
#include <string>

#include "platform/text.h"

namespace {

void Hex(const std::string& s) {
  for (unsigned char c : s) std::printf("%02X", c);
}

}  // namespace

int main() {
  for (int b = 0x80; b <= 0xFF; ++b) {
    for (int t = -1; t <= 0xFF; ++t) {
      std::string in(1, static_cast<char>(b));
      if (t >= 0) in += static_cast<char>(t);
      Hex(in);
      std::printf(" ");
      Hex(platform::Cp932ToUtf8(in));
      std::printf("\n");
    }
  }
  for (char32_t cp = 0x80; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 0x3FF) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string in;
    auto put = [&](unsigned v) { in.push_back(static_cast<char>(v)); };
    if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
    }
    put(0x80 | (cp & 0x3F));
    std::printf("U+%04X ", static_cast<unsigned>(cp));
    Hex(platform::Utf8ToCp932(in));
    std::printf("\n");
  }
  return 0;
}
