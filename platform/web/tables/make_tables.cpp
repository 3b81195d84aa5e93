// make-text-tables OUT.cpp : writes the browser build's code page 932 and casing tables (see
// platform/web/tables.h) from this machine's converters, the ones the Linux build runs. Run
// under a neutral locale, so that the casing is the root rules and not the builder's.
//
// The tables are only right when the converters work the way web/text.cpp reads the tables
// back; each such assumption is checked here, and a build whose converters break one stops.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/utf8.h"
#include "platform/web/tables.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "make-text-tables: %s\n", why.c_str());
  std::exit(1);
}

std::string Utf8(char32_t cp) {
  char buf[4];
  return std::string(buf, platform::utf8::Encode(cp, buf));
}

// The code point of a text that is exactly one character, else -1.
long OneCharacter(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t len = s.empty() ? 0 : platform::utf8::SequenceLength(p, s.size());
  if (len == 0 || len != s.size()) return -1;
  return static_cast<long>(platform::utf8::Decode(p, len));
}

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
  }
  return out + "\"";
}

struct Pair {
  unsigned bytes;
  char32_t cp;
};

std::vector<Pair> Decoded() {
  std::vector<Pair> out;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const std::string alone(1, static_cast<char>(b));
    const std::string single = platform::Cp932ToUtf8(alone);
    if (single != kReplacement) {
      const long cp = OneCharacter(single);
      if (cp < 0 || cp > 0xFFFF) Fail("byte " + Hex(b) + " does not decode to one character");
      out.push_back({b, static_cast<char32_t>(cp)});
      continue;
    }
    for (unsigned t = 0; t <= 0xFF; ++t) {
      const std::string trail(1, static_cast<char>(t));
      const std::string pair = platform::Cp932ToUtf8(alone + trail);
      const long cp = OneCharacter(pair);
      if (cp >= 0 && pair != kReplacement) {
        if (cp > 0xFFFF) Fail("pair " + Hex(b * 256 + t) + " decodes beyond U+FFFF");
        out.push_back({b * 256 + t, static_cast<char32_t>(cp)});
      } else if (pair != std::string(kReplacement) + platform::Cp932ToUtf8(trail)) {
        // A pair that fails must cost its first byte alone, its second byte being read anew.
        Fail("pair " + Hex(b * 256 + t) + " fails in an unexpected way");
      }
    }
  }
  return out;
}

// The characters whose encoding is not the first sequence that decodes to them.
std::vector<Pair> EncodedOtherwise(const std::vector<Pair>& decoded) {
  std::map<char32_t, unsigned> first;
  for (const Pair& p : decoded) first.emplace(p.cp, p.bytes);
  std::vector<Pair> out;
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string bytes = platform::Utf8ToCp932(Utf8(cp));
    unsigned v = 0;
    if (bytes.empty())
      v = platform::web::kNoBytes;
    else if (bytes.size() == 2)
      v = static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]);
    else if (bytes.size() == 1 && bytes != "?")
      v = static_cast<unsigned char>(bytes[0]);
    else if (bytes != "?")
      Fail("U+" + Hex(cp) + " encodes to " + std::to_string(bytes.size()) + " bytes");
    if (cp > 0xFFFF && v != 0 && v != platform::web::kNoBytes)
      Fail("U+" + Hex(cp) + " beyond the BMP encodes");
    const auto it = first.find(cp);
    if (v != (it == first.end() ? 0 : it->second)) out.push_back({v, cp});
  }
  return out;
}

struct Cased {
  char32_t cp;
  std::string text;
};

template <class Fn>
std::vector<Cased> CaseChanges(Fn fn) {
  std::vector<Cased> out;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string in = Utf8(cp);
    std::string cased = fn(in);
    if (cased != in) out.push_back({cp, std::move(cased)});
  }
  return out;
}

void WritePairs(std::FILE* f, const char* name, const std::vector<Pair>& pairs) {
  std::fprintf(f, "const TCodePair %s[] = {\n", name);
  for (const Pair& p : pairs)
    std::fprintf(f, "    {%s, %s},\n", Hex(p.bytes).c_str(), Hex(p.cp).c_str());
  std::fprintf(f, "};\nconst size_t %sCount = std::size(%s);\n\n", name, name);
}

void WriteCased(std::FILE* f, const char* name, const std::vector<Cased>& cased) {
  std::fprintf(f, "const TCased %s[] = {\n", name);
  for (const Cased& c : cased)
    std::fprintf(f, "    {%s, %s},\n", Hex(c.cp).c_str(), Quoted(c.text).c_str());
  std::fprintf(f, "};\nconst size_t %sCount = std::size(%s);\n\n", name, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-text-tables OUT.cpp\n");
    return 2;
  }
  const std::vector<Pair> decoded = Decoded();
  const std::vector<Pair> otherwise = EncodedOtherwise(decoded);
  const std::vector<Cased> upper = CaseChanges(platform::LocaleUpper);
  const std::vector<Cased> lower = CaseChanges(platform::LocaleLower);
  const std::string out = argv[1];
  const std::string partial = out + ".part";
  std::FILE* f = std::fopen(partial.c_str(), "w");
  if (!f) Fail("cannot write " + partial);
  std::fprintf(f,
               "// Made by platform/web/tables/make_tables.cpp at build time; not kept in the "
               "sources.\n#include <iterator>\n\n#include \"platform/web/tables.h\"\n\n"
               "namespace platform::web {\n\n");
  WritePairs(f, "kCp932Decoded", decoded);
  WritePairs(f, "kCp932EncodedOtherwise", otherwise);
  WriteCased(f, "kUpperCased", upper);
  WriteCased(f, "kLowerCased", lower);
  std::fprintf(f, "}  // namespace platform::web\n");
  if (std::fclose(f) != 0 || std::rename(partial.c_str(), out.c_str()) != 0)
    Fail("cannot write " + out);
  return 0;
}
