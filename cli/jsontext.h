// Texts that JSON cannot hold as they are: file names and drawing texts are bytes, and a name
// from a Windows archive (code page 932) is often not UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cli {

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view s);

// `s` with every byte that is not part of a well-formed UTF-8 sequence written as \xHH.
std::string EscapeInvalidUtf8(std::string_view s);

// The bytes of `s` as lowercase hexadecimal, two digits a byte.
std::string HexBytes(std::string_view s);

// Makes every string in `j` printable as JSON without loss: a member "k" whose text is not
// UTF-8 gets its escaped reading, and a member "k_bytes" beside it holds the exact bytes in
// hexadecimal. A string directly inside an array gets the escaped reading only.
void MakeJsonSafe(nlohmann::json& j);

}  // namespace cli
