// Numbers and binary texts as the command line takes them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/hex_digit.h"
#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {
namespace {

// The digits of `text` from `first` on, in `radix` (10 or 16). Once the
// value is too large the rest is still read, so that a bad character is
// named wherever it stands ("99999999999x" is refused at the x).
Result<Uint128> readDigits(std::string_view text, std::size_t first, unsigned radix, int width) {
  const Uint128 largest =
      width >= 128 ? kUint128Max : (Uint128{1} << static_cast<unsigned>(width)) - 1;
  // Divided once here: a 128-bit division is a library call, too dear
  // for every digit.
  const Uint128 limit = largest / radix;
  const auto lastDigit = static_cast<unsigned>(largest % radix);
  Uint128 value = 0;
  bool tooLarge = false;
  for (std::size_t at = first; at < text.size(); ++at) {
    const unsigned digit = hexDigitValue(text[at]);
    if (digit >= radix) {
      return Refusal{radix == 16 ? message::kNotHexDigit : message::kNotDecimalDigit, at + 1};
    }
    tooLarge = tooLarge || value > limit || (value == limit && digit > lastDigit);
    value = value * radix + digit;
  }
  if (tooLarge) {
    return Refusal{width >= 128 ? message::kAbove128Bits : message::kAbove32Bits};
  }
  return value;
}

}  // namespace

// Decimal digits, or "0x"/"0X" and hex digits; leading zeros are decimal
// ("010" is ten) and never make the number too large. Refuses: "" (empty),
// "0x" (no digit), "-1", "+5", "12abc", "3.5" and "1e5" (a character that
// is no digit, at its place), and a value wider than `width` bits.
Result<Uint128> readNumber(std::string_view text, int width) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() == 2) {
      return Refusal{message::kNoHexDigits, 3};
    }
    return readDigits(text, 2, 16, width);
  }
  return readDigits(text, 0, 10, width);
}

// The length is judged first: a text of another length is no binary text
// of this width, whatever its characters.
Result<Uint128> readBinary(std::string_view text, int width) {
  if (text.size() != static_cast<std::size_t>(width)) {
    return Refusal{width == 32 ? message::kNot32Bits : message::kNot128Bits};
  }
  // 64 bits at a time: shifting each bit into 128 makes every step wait
  // for the one before it.
  Uint128 value = 0;
  for (std::size_t start = 0; start < text.size(); start += 64) {
    const std::string_view chunk = text.substr(start, 64);
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const char c = chunk[i];
      if (c != '0' && c != '1') {
        return Refusal{message::kNotBinaryDigit, start + i + 1};
      }
      word = (word << 1U) | static_cast<unsigned>(c - '0');
    }
    value = (value << chunk.size()) | word;
  }
  return value;
}

// As readBinary, the length is judged first: "C0A801" and "192.168.1.1"
// are no such text, whatever their characters. Then the digits' own
// faults, placed in the whole text, "0x" included.
Result<Ipv4> readIpv4Hex(std::string_view text) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  std::size_t first = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() == 2) {
      return Refusal{message::kNoHexDigits, 3};
    }
    first = 2;
  }
  if (text.size() - first != 8) {
    return Refusal{message::kNot8HexDigits};
  }
  std::uint32_t bits = 0;
  for (std::size_t at = first; at < text.size(); ++at) {
    const unsigned digit = hexDigitValue(text[at]);
    if (digit >= 16) {
      return Refusal{message::kNotHexDigit, at + 1};
    }
    bits = (bits << 4U) | digit;
  }
  return Ipv4{bits};
}

}  // namespace ipconv
