// UTF-8 sequences, for the converters of both systems.
#pragma once

#include <cstddef>

namespace platform::utf8 {

// Length of the well-formed UTF-8 sequence at p, or 0 when the bytes there are malformed
// or cut short.
inline size_t SequenceLength(const unsigned char* p, size_t left) {
  const unsigned char b = p[0];
  size_t n;
  char32_t min;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (left < n) return 0;
  char32_t cp = b & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// True when the `left` bytes at p are the start of a sequence that more bytes could complete.
inline bool IsIncomplete(const unsigned char* p, size_t left) {
  const unsigned char b = p[0];
  const size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                   : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xF0 && b <= 0xF4 ? 4
                                            : 0;
  if (n == 0 || left >= n) return false;
  for (size_t i = 1; i < left; ++i)
    if ((p[i] & 0xC0) != 0x80) return false;
  return true;
}

// The code point of a sequence SequenceLength accepted.
inline char32_t Decode(const unsigned char* p, size_t len) {
  char32_t cp = p[0] & (0x7F >> len);
  if (len == 1) return p[0];
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (p[k] & 0x3F);
  return cp;
}

// Writes the code point as UTF-8 at out (room for four bytes); returns the bytes written.
inline size_t Encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace platform::utf8
