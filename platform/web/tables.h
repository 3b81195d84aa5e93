// The code page 932 and casing tables of the browser build. The browser's C library has no
// code page 932 and there is no ICU for it, so the tables are made at build time from what
// the Linux build's own converters give (tables/make_tables.cpp), which keeps both builds'
// results identical.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::web {

// One character of code page 932: its bytes (a byte alone below 0x100, else lead byte
// times 256 plus trail byte) and its code point.
struct TCodePair {
  uint16_t bytes;
  char32_t codePoint;
};

// The bytes of a character that encodes to nothing at all (glibc drops the tag characters
// U+E0000..U+E007F); no sequence of the code page has them.
constexpr uint16_t kNoBytes = 0xFFFF;

// Every byte and byte pair that decodes, in byte order. A byte that decodes alone is never
// read as the lead of a pair.
extern const TCodePair kCp932Decoded[];
extern const size_t kCp932DecodedCount;

// Where encoding is not the first byte sequence that decodes to the character, in code
// point order: the character's bytes, 0 when it becomes '?', or kNoBytes.
extern const TCodePair kCp932EncodedOtherwise[];
extern const size_t kCp932EncodedOtherwiseCount;

// A character whose casing changes it, in code point order, with what it becomes (UTF-8;
// it may be more than one character).
struct TCased {
  char32_t codePoint;
  const char* text;
};

extern const TCased kUpperCased[];
extern const size_t kUpperCasedCount;
extern const TCased kLowerCased[];
extern const size_t kLowerCasedCount;

}  // namespace platform::web
