// Helpers shared by the conversion sources; not part of the public header.
#ifndef IPCONV_CONVERT_CONVERT_DETAIL_H
#define IPCONV_CONVERT_CONVERT_DETAIL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ipconv::detail {

// The four bytes of a dotted quad that isValidIpv4 has accepted.
std::array<std::uint8_t, 4> readDottedQuad(const std::string& text);

// Value of one hexadecimal digit in either case, or -1 for any other byte.
// Inline: the group and number readings call it for every character.
inline int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The value of one to four hexadecimal digits already vetted by a pattern.
std::uint16_t readHexGroup(std::string_view digits);

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Reads a run of '0'/'1' characters, most significant first. Any other byte
// throws invalid_argument("bitset::_M_copy_from_ptr"): users of the
// earliest builds saw that text and scripts match on it. Inline, so that a
// refusal is raised in the conversion's own frame: every frame an exception
// passes through costs about as much as raising it.
inline std::uint32_t readBits(std::string_view bits) {
  std::uint32_t value = 0;
  for (const char c : bits) {
    if (c != '0' && c != '1') {
      throw std::invalid_argument("bitset::_M_copy_from_ptr");
    }
    value = (value << 1U) | static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// Appends the low `width` bits of `value`, most significant first.
void appendBits(std::string& out, std::uint32_t value, int width);

// Appends `value` as lower-case hexadecimal, exactly `width` digits.
void appendHex(std::string& out, std::uint32_t value, int width);

}  // namespace ipconv::detail

#endif  // IPCONV_CONVERT_CONVERT_DETAIL_H
