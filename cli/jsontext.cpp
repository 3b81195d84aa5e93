#include "cli/jsontext.h"

namespace cli {
namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
size_t SequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return len;
}

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = SequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string EscapeInvalidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = SequenceAt(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i++]);
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string HexBytes(std::string_view s) {
  std::string out;
  out.reserve(2 * s.size());
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

void MakeJsonSafe(nlohmann::json& j) {
  if (j.is_array()) {
    for (auto& e : j) {
      if (e.is_string() && !IsUtf8(e.get_ref<const std::string&>()))
        e = EscapeInvalidUtf8(e.get_ref<const std::string&>());
      else
        MakeJsonSafe(e);
    }
    return;
  }
  if (!j.is_object()) return;
  nlohmann::json raw = nlohmann::json::object();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it->is_string()) {
      MakeJsonSafe(*it);
      continue;
    }
    const std::string& text = it->get_ref<const std::string&>();
    if (IsUtf8(text)) continue;
    raw[it.key() + "_bytes"] = HexBytes(text);
    *it = EscapeInvalidUtf8(text);
  }
  j.update(raw);
}

}  // namespace cli
