/*
 * Appends to whatever the caller's string already holds, deciding byte by byte what to escape.
 */
#include "show/json_string.h"

namespace ipconv {

void appendJsonString(std::string& out, std::string_view text, HighBytes high) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if ((byte >= 0x20 && byte < 0x7F) || (byte > 0x7F && high == HighBytes::kAsUtf8)) {
      out += c;
    } else {
      out += "\\u00";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    }
  }
  out += '"';
}

}  // namespace ipconv
