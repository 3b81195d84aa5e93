// Code page 932 and casing through the system's own services. The replacement rules are those
// of the other build, so both write the same bytes: a character the code page lacks becomes
// '?' (no best-fit look-alikes), every byte that does not decode becomes one U+FFFD, a byte
// alone is tried before a pair, and only bytes the code page defines as characters decode.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/text.h"
#include "platform/utf8.h"
#include "platform/win/wide.h"

namespace platform {
namespace {

constexpr UINT kCodePage = 932;
constexpr char32_t kReplacement = 0xFFFD;

// What the system makes of one character, remembered as in the other build: an entry packs
// bit 31 filled, bits 24-25 input bytes consumed, bits 0-23 the result (a code point when
// decoding; up to two bytes and their count in bits 16-17 when encoding).
constexpr uint32_t kFilled = 1u << 31;

// Decoding: indexed by the byte at hand (0x80-0xFF) and the byte after it, or 0x100 past
// the table's pairs for a byte that ends the input.
std::atomic<uint32_t> gDecoded[128 * 257];
std::atomic<uint32_t> gEncoded[0x10000];

// The one code point `len` bytes decode to, or 0xFFFFFFFF when they are not one character.
char32_t DecodeBytes(const char* at, int len) {
  wchar_t w[2];
  const int n = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, at, len, w, 2);
  if (n != 1) return 0xFFFFFFFF;
  // The system maps a few undefined single bytes (0x80, 0xA0, 0xFD-0xFF) to private or
  // control characters rather than refusing them; the code page defines none of them.
  if (len == 1) {
    const auto b = static_cast<unsigned char>(at[0]);
    if (b == 0x80 || b == 0xA0 || b >= 0xFD) return 0xFFFFFFFF;
  }
  return static_cast<char32_t>(w[0]);
}

uint32_t DecodeOne(const char* at, size_t len) {
  char32_t cp = DecodeBytes(at, 1);
  if (cp != 0xFFFFFFFF) return kFilled | (1u << 24) | cp;
  if (len == 2 && ::IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(at[0]))) {
    cp = DecodeBytes(at, 2);
    if (cp != 0xFFFFFFFF) return kFilled | (2u << 24) | cp;
  }
  return kFilled | (1u << 24) | kReplacement;
}

// Where the two systems' tables part, the bytes the other build writes, so both write the
// same: the other build's converter also takes the look-alikes that Japanese texts from older
// systems carry (JIS X 0208's wave dash, cent, pound, not sign ...) one way to their code-page
// characters, and it has no character for the code page's undefined bytes (0x80, 0xA0,
// 0xFD-0xFF), which this system round-trips through U+0080 and U+F8F0-U+F8F3.
struct OneWay {
  char16_t unit;
  const char* bytes;  // empty: unencodable
};
constexpr OneWay kOneWay[] = {
    {0x0080, ""},         {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00A5, "\x5C"},
    {0x00AC, "\x81\xCA"}, {0x2014, "\x81\x5C"}, {0x2016, "\x81\x61"}, {0x203E, "\x7E"},
    {0x2212, "\x81\x7C"}, {0x301C, "\x81\x60"}, {0xF8F0, ""},         {0xF8F1, ""},
    {0xF8F2, ""},         {0xF8F3, ""},
};

uint32_t EncodeOne(char16_t unit) {
  for (const OneWay& m : kOneWay) {
    if (m.unit != unit) continue;
    const size_t n = std::strlen(m.bytes);
    if (n == 0) return kFilled | (1u << 16) | '?';
    uint32_t v =
        kFilled | (static_cast<uint32_t>(n) << 16) | static_cast<unsigned char>(m.bytes[0]);
    if (n == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(m.bytes[1])) << 8;
    return v;
  }
  const wchar_t w = static_cast<wchar_t>(unit);
  char buf[4];
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &w, 1, buf, sizeof buf, "?",
                                      &usedDefault);
  if (n < 1 || n > 2 || usedDefault) return kFilled | (1u << 16) | '?';
  uint32_t v = kFilled | (static_cast<uint32_t>(n) << 16) | static_cast<unsigned char>(buf[0]);
  if (n == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(buf[1])) << 8;
  return v;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string out(bytes.size() * 3 + 1, '\0');
  char* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    if (p[i] < 0x80) {
      *o++ = static_cast<char>(p[i++]);
      continue;
    }
    const bool last = i + 1 == n;
    std::atomic<uint32_t>& slot = gDecoded[(p[i] - 0x80) * 257 + (last ? 0x100 : p[i + 1])];
    uint32_t v = slot.load(std::memory_order_relaxed);
    if (!(v & kFilled)) {
      v = DecodeOne(bytes.data() + i, last ? 1 : 2);
      slot.store(v, std::memory_order_relaxed);
    }
    o += utf8::Encode(v & 0xFFFFFF, o);
    i += (v >> 24) & 3;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string Utf8ToCp932(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out(text.size() + 2, '\0');
  char* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (p[i] < 0x80) {
      *o++ = static_cast<char>(p[i++]);
      continue;
    }
    const size_t len = utf8::SequenceLength(p + i, n - i);
    if (len == 0) {  // malformed: one '?' per byte
      *o++ = '?';
      ++i;
      continue;
    }
    const char32_t cp = utf8::Decode(p + i, len);
    i += len;
    if (cp > 0xFFFF) {  // beyond the Basic Multilingual Plane: nothing in the code page
      *o++ = '?';
      continue;
    }
    std::atomic<uint32_t>& slot = gEncoded[cp];
    uint32_t v = slot.load(std::memory_order_relaxed);
    if (!(v & kFilled)) {
      v = EncodeOne(static_cast<char16_t>(cp));
      slot.store(v, std::memory_order_relaxed);
    }
    *o++ = static_cast<char>(v & 0xFF);
    if (((v >> 16) & 3) == 2) *o++ = static_cast<char>((v >> 8) & 0xFF);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  // The system's converter replaces a lone surrogate with U+FFFD, as wanted.
  return win::Narrow(
      std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const std::wstring w = win::Widen(text);
  return std::u16string(reinterpret_cast<const char16_t*>(w.data()), w.size());
}

namespace {

std::string MapCase(std::string_view text, DWORD how) {
  if (text.empty()) return std::string();
  const std::wstring in = win::Widen(text);
  const DWORD flags = how | LCMAP_LINGUISTIC_CASING;
  const int n = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, in.data(),
                                static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr, 0);
  if (n <= 0) return std::string(text);
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, in.data(), static_cast<int>(in.size()),
                      out.data(), n, nullptr, nullptr, 0) <= 0)
    return std::string(text);
  return win::Narrow(out);
}

}  // namespace

std::string LocaleUpper(std::string_view text) {
  return MapCase(text, LCMAP_UPPERCASE);
}
std::string LocaleLower(std::string_view text) {
  return MapCase(text, LCMAP_LOWERCASE);
}

}  // namespace platform
