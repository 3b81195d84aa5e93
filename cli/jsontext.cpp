#include "cli/jsontext.h"

#include "platform/utf8.h"

namespace cli {
namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
size_t SequenceAt(std::string_view s, size_t i) {
  return platform::utf8::SequenceLength(reinterpret_cast<const unsigned char*>(s.data()) + i,
                                        s.size() - i);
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
