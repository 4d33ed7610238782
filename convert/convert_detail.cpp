/*
 * Reads dotted quads and writes fixed-width binary and hexadecimal digits, the character-level
 * work under the conversions. The writers append to the caller's string.
 */
#include "convert_detail.h"

namespace ipconv::detail {

DottedQuad readDottedQuad(std::string_view text) {
  DottedQuad quad;
  quad.fits = true;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at == text.size() || text[at] != '.') {
        return {};
      }
      ++at;
    }
    unsigned number = 0;
    std::size_t digits = 0;
    // Stopping at three digits keeps `number` within 999; a fourth digit then fails the test for a
    // dot or for the end.
    while (at < text.size() && isDecimalDigit(text[at]) && digits < 3) {
      number = number * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) {
      return {};
    }
    // A number over 255 does not stop the scan, since `matches` still depends on the rest.
    quad.fits = quad.fits && number <= 255;
    quad.value = (quad.value << 8U) | (number & 0xFFU);
  }
  quad.matches = at == text.size();
  quad.fits = quad.fits && quad.matches;
  return quad;
}

// Both write into room made at once: a character at a time through +=
// costs a capacity check each, and these write up to 128 characters.
void appendBits(std::string& out, std::uint32_t value, int width) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width));
  // Taken after resize, which may move the buffer.
  char* bits = out.data() + start;
  for (int bit = width - 1; bit >= 0; --bit) {
    *bits++ = static_cast<char>('0' + ((value >> static_cast<unsigned>(bit)) & 1U));
  }
}

void appendHex(std::string& out, std::uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width));
  char* digits = out.data() + start;
  // Width 4 writes 0xa as "000a"; `width` must not exceed 8, or the shift reaches 32 bits.
  for (int digit = width - 1; digit >= 0; --digit) {
    *digits++ = kDigits[(value >> (4U * static_cast<unsigned>(digit))) & 0xFU];
  }
}

}  // namespace ipconv::detail
