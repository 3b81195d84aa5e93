// JSON output of texts made of arbitrary bytes: file names from Windows archives, drawing texts.
#include "cli/jsontext.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Turns hex pairs back into bytes, so "e5b9" gives 0xE5 0xB9; an odd trailing digit is ignored.
std::string Unhex(const std::string& hex) {
  std::string s;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    s += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return s;
}

TEST(JsonText, NamesThatAreNotUtf8AreEscapedAndKeptAsBytes) {
  struct Case {
    std::string bytes;
    std::string readable;  // empty: the bytes are UTF-8 and stay as they are
  };
  const Case cases[] = {
      {"plan.jww", ""},
      {"平面図.jww", ""},
      {"\xf0\x9f\x93\x90", ""},                                   // four bytes, U+1F4D0
      {"\x95\xbd\x96\xca\x90\x7d.jww", "\\x95\\xbd\\x96ʐ}.jww"},  // 平面図 in code page 932
      {"a\xff", "a\\xff"},
      {"\xc0\x80", "\\xc0\\x80"},                    // an overlong NUL
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe5\xb9", "\\xe5\\xb9"},                    // cut short
      {"\x80x", "\\x80x"},                           // a lone continuation byte
  };
  for (const Case& c : cases) {
    // Traces the bytes as hex, so failure messages never print raw invalid UTF-8.
    SCOPED_TRACE(cli::HexBytes(c.bytes));
    EXPECT_EQ(cli::IsUtf8(c.bytes), c.readable.empty());
    nlohmann::json j = {{"source", c.bytes}, {"n", 1}};
    cli::MakeJsonSafe(j);
    // nlohmann's dump throws on invalid UTF-8 by default, so a clean round trip shows the object
    // has become printable.
    const nlohmann::json back = nlohmann::json::parse(j.dump());
    if (c.readable.empty()) {
      EXPECT_EQ(back["source"], c.bytes);
      EXPECT_FALSE(back.contains("source_bytes"));
    } else {
      EXPECT_EQ(back["source"], c.readable);
      EXPECT_EQ(Unhex(back["source_bytes"].get<std::string>()), c.bytes);
    }
    // Values that are not strings must come through unchanged.
    EXPECT_EQ(back["n"], 1);
  }
}

TEST(JsonText, ArbitraryBytesAnywhereAlwaysPrint) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    // The fixed seed makes the run repeatable; lengths of 0 to 23 with about three bytes in four
    // at 0x80 or above make most strings invalid UTF-8.
    std::string s(rng() % 24, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() % 4 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
    nlohmann::json j = {{"file", s}, {"list", {s, {{"name", s}}}}, {"deep", {{"memo", s}}}};
    cli::MakeJsonSafe(j);
    nlohmann::json back;
    ASSERT_NO_THROW(back = nlohmann::json::parse(j.dump(2))) << cli::HexBytes(s);
    const bool utf8 = cli::IsUtf8(s);
    // Covers a top-level key, an object inside an array, and a nested object.
    for (const nlohmann::json* o : {&back, &back["list"][1], &back["deep"]}) {
      const std::string key = o == &back ? "file" : o == &back["deep"] ? "memo" : "name";
      if (utf8)
        EXPECT_EQ((*o)[key], s);
      else
        EXPECT_EQ(Unhex((*o)[key + "_bytes"].get<std::string>()), s);
    }
    // An array element has no neighbouring key to hold its bytes, so only its escaped text is
    // checked.
    EXPECT_EQ(back["list"][0], cli::EscapeInvalidUtf8(s));
  }
}

}  // namespace
