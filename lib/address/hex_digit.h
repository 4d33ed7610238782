// The value of a hexadecimal digit, for every reader that takes one: the
// standard IPv6 and number readings and the menu's.
#ifndef IPCONV_ADDRESS_HEX_DIGIT_H
#define IPCONV_ADDRESS_HEX_DIGIT_H

#include <array>
#include <cstdint>

namespace ipconv {

// What hexDigitValue gives for a byte that is no hexadecimal digit: above
// every digit of any radix up to 16, so that `value >= radix` refuses it.
inline constexpr unsigned kNotHexDigit = 16;

// Each byte's value as a hex digit in either case, or kNotHexDigit: one
// load instead of two or three range checks a character.
inline constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (std::uint8_t& value : values) {
    value = kNotHexDigit;
  }
  for (std::uint8_t digit = 0; digit < 16; ++digit) {
    const char lower = "0123456789abcdef"[digit];
    values[static_cast<unsigned char>(lower)] = digit;
    values[static_cast<unsigned char>(lower >= 'a' ? lower - 0x20 : lower)] = digit;
  }
  return values;
}();

inline unsigned hexDigitValue(char c) { return kHexDigitValues[static_cast<unsigned char>(c)]; }

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_HEX_DIGIT_H
