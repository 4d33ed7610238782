// Numbers and binary texts as the command line takes them.
#include <cstddef>
#include <string_view>

#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {

// Decimal digits, or "0x"/"0X" and hex digits; leading zeros are decimal
// ("010" is ten) and never make the number too large. Refuses: "" (empty),
// "0x" (no digit), "-1", "+5", "12abc", "3.5" and "1e5" (a character that
// is no digit, at its place), and a value wider than `width` bits.
Result<Uint128> readNumber(std::string_view text, int width) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  const Uint128 largest =
      width >= 128 ? kUint128Max : (Uint128{1} << static_cast<unsigned>(width)) - 1;
  const Refusal tooLarge{width >= 128 ? message::kAbove128Bits : message::kAbove32Bits};
  // Once too large, the rest is still read, so that a bad character is
  // named wherever it stands ("99999999999x" is refused at the x).
  Uint128 value = 0;
  bool overflow = false;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() == 2) {
      return Refusal{message::kNoHexDigits, 3};
    }
    for (std::size_t at = 2; at < text.size(); ++at) {
      const char c = text[at];
      const auto lower = static_cast<char>(c | 0x20);
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (lower >= 'a' && lower <= 'f') {
        digit = static_cast<unsigned>(lower - 'a' + 10);
      } else {
        return Refusal{message::kNotHexDigit, at + 1};
      }
      overflow = overflow || value > (largest >> 4U);
      value = (value << 4U) | digit;
    }
    return overflow ? Result<Uint128>(tooLarge) : value;
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') {
      return Refusal{message::kNotDecimalDigit, at + 1};
    }
    const auto digit = static_cast<unsigned>(c - '0');
    overflow = overflow || value > (largest - digit) / 10;
    value = value * 10 + digit;
  }
  return overflow ? Result<Uint128>(tooLarge) : value;
}

// The length is judged first: a text of another length is no binary text
// of this width, whatever its characters.
Result<Uint128> readBinary(std::string_view text, int width) {
  if (text.size() != static_cast<std::size_t>(width)) {
    return Refusal{width == 32 ? message::kNot32Bits : message::kNot128Bits};
  }
  Uint128 value = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '0' && c != '1') {
      return Refusal{message::kNotBinaryDigit, at + 1};
    }
    value = (value << 1U) | static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace ipconv
