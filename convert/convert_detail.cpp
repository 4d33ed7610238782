#include "convert_detail.h"

namespace ipconv::detail {

std::array<std::uint8_t, 4> readDottedQuad(const std::string& text) {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t index = 0;
  unsigned value = 0;
  for (const char c : text) {
    if (c == '.') {
      bytes.at(index++) = static_cast<std::uint8_t>(value);
      value = 0;
    } else {
      // Leading zeros are decimal: 010 is ten.
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
  }
  bytes.at(index) = static_cast<std::uint8_t>(value);
  return bytes;
}

std::uint16_t readHexGroup(std::string_view digits) {
  unsigned value = 0;
  for (const char c : digits) {
    value = value * 16 + static_cast<unsigned>(hexDigitValue(c));
  }
  return static_cast<std::uint16_t>(value);
}

void appendBits(std::string& out, std::uint32_t value, int width) {
  for (int bit = width - 1; bit >= 0; --bit) {
    out += ((value >> static_cast<unsigned>(bit)) & 1U) != 0 ? '1' : '0';
  }
}

void appendHex(std::string& out, std::uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int digit = width - 1; digit >= 0; --digit) {
    out += kDigits[(value >> (4U * static_cast<unsigned>(digit))) & 0xFU];
  }
}

}  // namespace ipconv::detail
