// Helpers shared by the conversion sources; not part of the public header.
#ifndef IPCONV_CONVERT_CONVERT_DETAIL_H
#define IPCONV_CONVERT_CONVERT_DETAIL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/address_convert.h"
#include "convert/messages.h"
#include "convert/result.h"

namespace ipconv::detail {

inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Value of one hexadecimal digit in either case, or -1 for any other byte.
inline int hexDigitValue(char c) {
  if (isDecimalDigit(c)) {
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

// One to four hexadecimal digits, an IPv6 group as typed, and its value,
// checked and read in one pass. Rejects: "", "12345", "g", "+1", "1 ".
inline std::optional<std::uint16_t> readGroup(std::string_view text) {
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : text) {
    const int digit = hexDigitValue(c);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

// A dotted quad as read: `matches` when the text is four runs of one to
// three decimal digits joined by single dots, `fits` when besides every
// number is at most 255, and then `value` holds the four bytes, the first
// most significant. Leading zeros are decimal: 010 is ten.
// Does not match: "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.4.", "1.2.3.0004",
// "+1.2.3.4". Matches but does not fit: "1.2.3.256", "999.0.0.0".
struct DottedQuad {
  bool matches = false;
  bool fits = false;
  std::uint32_t value = 0;
};
DottedQuad readDottedQuad(std::string_view text);

// The groups after the prefix of an IPv4-mapped text: `count` is 2 or 3
// when the text has the mapped form, else 0.
struct MappedTail {
  std::size_t count = 0;
  std::array<std::uint16_t, 3> groups{};
};
MappedTail readMappedTail(std::string_view text);

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Reads a run of at most 32 '0'/'1' characters, most significant first;
// any other byte is refused.
inline Result<std::uint32_t> readBits(std::string_view bits) {
  std::uint32_t value = 0;
  for (const char c : bits) {
    if (c != '0' && c != '1') {
      return Refusal{message::kNotBinary};
    }
    value = (value << 1U) | static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// The shape of every conversion that goes through a value: `read` the text,
// then `write` the value, or pass `read`'s refusal on.
template <auto read, auto write>
auto readThenWrite(std::string_view text) -> Result<decltype(write(read(text).value()))> {
  auto value = read(text);
  if (!value) {
    return value.refusal();
  }
  return write(value.value());
}

// The texts and values that the conversions write from what they read,
// shared with `show`, which reads an address once and writes every form.
std::string mappedText(std::uint32_t value);           // ::ffff:hhhh:llll
std::string sixToFourText(std::uint32_t value);        // 2002:hhhh:llll:0:0:0:0:0
std::string ipv4BinaryText(std::uint32_t value);       // 32 bits
std::string ipv6BinaryText(const Ipv6Groups& groups);  // 128 bits
Uint128 valueOfGroups(const Ipv6Groups& groups);

// Appends the low `width` bits of `value`, most significant first.
void appendBits(std::string& out, std::uint32_t value, int width);

// Appends `value` as lower-case hexadecimal, exactly `width` digits.
void appendHex(std::string& out, std::uint32_t value, int width);

}  // namespace ipconv::detail

#endif  // IPCONV_CONVERT_CONVERT_DETAIL_H
