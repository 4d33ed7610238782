// Pieces that the menu's readings share between their two sources.
#ifndef IPCONV_CONVERT_MENU_MENU_DETAIL_H
#define IPCONV_CONVERT_MENU_MENU_DETAIL_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "address/hex_digit.h"

namespace ipconv::menu::detail {

inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// One to four hexadecimal digits, an IPv6 group as typed, and its value,
// checked and read in one pass. Rejects: "", "12345", "g", "+1", "1 ".
inline std::optional<std::uint16_t> readGroup(std::string_view text) {
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : text) {
    const unsigned digit = hexDigitValue(c);
    if (digit == kNotHexDigit) {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return static_cast<std::uint16_t>(value);
}

// A dotted quad as the IPv6 pattern sees it: `matches` when the text is
// four runs of one to three decimal digits joined by single dots, `fits`
// when besides every number is at most 255, and then `value` holds the
// four bytes, the first most significant. Leading zeros are decimal.
// Does not match: "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.4.", "1.2.3.0004",
// "+1.2.3.4". Matches but does not fit: "1.2.3.256", "999.0.0.0".
struct DottedQuad {
  bool matches = false;
  bool fits = false;
  std::uint32_t value = 0;
};
DottedQuad readDottedQuad(std::string_view text);

}  // namespace ipconv::menu::detail

#endif  // IPCONV_CONVERT_MENU_MENU_DETAIL_H
