// Text services of the browser build, from the tables the Linux build's converters made
// (tables.h): the same bytes in and out as on Linux, without iconv or ICU.
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/utf8.h"
#include "platform/web/tables.h"

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The tables spread out for lookup, made on first use: a page that never meets a
// non-ASCII text never pays for them.
struct TCodePage {
  std::array<char16_t, 128> single{};  // by byte - 0x80; 0 when the byte is no character
  std::vector<char16_t> pair;          // by (lead - 0x80) * 256 + trail; 0 when no pair
  std::vector<uint16_t> encoded;       // by code point of the BMP; 0 for '?'
  TCodePage() : pair(128 * 256), encoded(0x10000) {
    for (size_t i = 0; i < web::kCp932DecodedCount; ++i) {
      const web::TCodePair& p = web::kCp932Decoded[i];
      if (p.bytes < 0x100)
        single[p.bytes - 0x80] = static_cast<char16_t>(p.codePoint);
      else
        pair[p.bytes - 0x8000] = static_cast<char16_t>(p.codePoint);
      if (!encoded[p.codePoint]) encoded[p.codePoint] = p.bytes;
    }
    for (size_t i = 0; i < web::kCp932EncodedOtherwiseCount; ++i) {
      const web::TCodePair& p = web::kCp932EncodedOtherwise[i];
      if (p.codePoint < 0x10000) encoded[p.codePoint] = p.bytes;
    }
  }
};

const TCodePage& CodePage() {
  static const TCodePage table;
  return table;
}

// The bytes a character beyond the BMP encodes to: only those the table lists differ
// from '?'.
uint16_t EncodedBeyondBmp(char32_t cp) {
  const web::TCodePair* end = web::kCp932EncodedOtherwise + web::kCp932EncodedOtherwiseCount;
  const web::TCodePair* it =
      std::lower_bound(web::kCp932EncodedOtherwise, end, cp,
                       [](const web::TCodePair& p, char32_t c) { return p.codePoint < c; });
  return it != end && it->codePoint == cp ? it->bytes : 0;
}

void PutUtf8(std::string& out, char32_t cp) {
  char buf[4];
  out.append(buf, utf8::Encode(cp, buf));
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  const TCodePage& cp932 = CodePage();
  std::string out;
  out.reserve(bytes.size() * 3);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (const char16_t alone = cp932.single[b - 0x80]) {
      PutUtf8(out, alone);
      ++i;
    } else if (const char16_t two = i + 1 < n ? cp932.pair[(b - 0x80) * 256 + p[i + 1]] : 0) {
      PutUtf8(out, two);
      i += 2;
    } else {
      // The byte alone is lost; the one after it is read anew.
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

std::string Utf8ToCp932(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  const TCodePage& cp932 = CodePage();
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const size_t len = utf8::SequenceLength(p + i, n - i);
    if (len == 0) {  // malformed: one '?' per byte
      out += '?';
      ++i;
      continue;
    }
    const char32_t cp = utf8::Decode(p + i, len);
    i += len;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    const uint16_t v = cp < 0x10000 ? cp932.encoded[cp] : EncodedBeyondBmp(cp);
    if (v == 0) {
      out += '?';
    } else if (v < 0x100) {
      out += static_cast<char>(v);
    } else if (v != web::kNoBytes) {
      out += static_cast<char>(v >> 8);
      out += static_cast<char>(v & 0xFF);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    PutUtf8(out, cp);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t len = utf8::SequenceLength(p + i, text.size() - i);
    const char32_t cp = len ? utf8::Decode(p + i, len) : 0xFFFD;
    i += len ? len : 1;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

namespace {

// Casing character by character, as the tables give it. ICU's one rule that looks at the
// neighbours, the final sigma of lower-casing, is not followed: lower-casing here only ever
// decides whether a name ends ".gz".
std::string MapCase(std::string_view text, const web::TCased* table, size_t count) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const web::TCased* end = table + count;
  for (size_t i = 0; i < text.size();) {
    const size_t len = utf8::SequenceLength(p + i, text.size() - i);
    if (len == 0) {  // malformed bytes stay as they are
      out += text[i++];
      continue;
    }
    const char32_t cp = utf8::Decode(p + i, len);
    const web::TCased* it = std::lower_bound(
        table, end, cp, [](const web::TCased& c, char32_t v) { return c.codePoint < v; });
    if (it != end && it->codePoint == cp)
      out += it->text;
    else
      out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

std::string LocaleUpper(std::string_view text) {
  return MapCase(text, web::kUpperCased, web::kUpperCasedCount);
}
std::string LocaleLower(std::string_view text) {
  return MapCase(text, web::kLowerCased, web::kLowerCasedCount);
}

}  // namespace platform
