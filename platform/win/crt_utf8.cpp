// The C runtime's conversions between narrow and wide characters, as UTF-8. The standard
// library turns a std::string into a std::filesystem::path (and so into a wide system path)
// through mbrtowc, and the runtime's own would read the bytes in the "C" locale, one byte per
// character; the programs hold every text as UTF-8, so narrow means UTF-8 here.
//
// A character beyond the Basic Multilingual Plane takes two UTF-16 units: mbrtowc gives the
// first for the lead byte and keeps the second in the state, which it gives for the three
// bytes that follow. wcrtomb keeps a high surrogate in the state until its partner comes.
#include <cerrno>
#include <cwchar>

#include "platform/utf8.h"

extern "C" size_t mbrtowc(wchar_t* pwc, const char* s, size_t n, mbstate_t* ps) {
  static mbstate_t internal;
  if (!ps) ps = &internal;
  if (!s) {
    *ps = 0;
    return 0;
  }
  if (n == 0) return static_cast<size_t>(-2);
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  if (*ps) {  // the second unit of a four-byte character
    if (n < 3) return static_cast<size_t>(-2);
    if (pwc) *pwc = static_cast<wchar_t>(*ps);
    *ps = 0;
    return 3;
  }
  if (p[0] < 0x80) {
    if (pwc) *pwc = p[0];
    return p[0] ? 1 : 0;
  }
  const size_t len = platform::utf8::SequenceLength(p, n);
  if (len == 0) {
    if (platform::utf8::IsIncomplete(p, n)) return static_cast<size_t>(-2);
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  char32_t cp = platform::utf8::Decode(p, len);
  if (cp >= 0x10000) {
    cp -= 0x10000;
    if (pwc) *pwc = static_cast<wchar_t>(0xD800 + (cp >> 10));
    *ps = static_cast<mbstate_t>(0xDC00 + (cp & 0x3FF));
    return 1;
  }
  if (pwc) *pwc = static_cast<wchar_t>(cp);
  return len;
}

extern "C" size_t wcrtomb(char* s, wchar_t wc, mbstate_t* ps) {
  static mbstate_t internal;
  if (!ps) ps = &internal;
  if (!s) {
    *ps = 0;
    return 1;
  }
  char32_t cp = static_cast<char16_t>(wc);
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    *ps = static_cast<mbstate_t>(cp);
    return 0;
  }
  if (cp >= 0xDC00 && cp <= 0xDFFF) {
    if (!*ps) {
      errno = EILSEQ;
      return static_cast<size_t>(-1);
    }
    cp = 0x10000 + ((static_cast<char32_t>(*ps) - 0xD800) << 10) + (cp - 0xDC00);
    *ps = 0;
  } else if (*ps) {
    *ps = 0;
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  return platform::utf8::Encode(cp, s);
}
