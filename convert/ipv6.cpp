// IPv6 texts to and from the 128-bit value and the 128-character binary
// text, and the reading of the number typed for the value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "address_convert.h"
#include "convert_detail.h"

namespace ipconv {

Result<Uint128> ipv6ToDecimal(std::string_view text) {
  const auto groups = readIpv6Groups(text);
  if (!groups) {
    return groups.refusal();
  }
  Uint128 value = 0;
  for (const std::uint16_t group : groups.value()) {
    value = (value << 16U) | group;
  }
  return value;
}

std::string decimalToIpv6(const Uint128& value) {
  Ipv6Groups groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto shift = static_cast<unsigned>(16 * (groups.size() - 1 - i));
    groups[i] = static_cast<std::uint16_t>(((value >> shift) & 0xFFFFU).convert_to<unsigned>());
  }
  return fullIpv6Text(groups);
}

std::string decimalText(const Uint128& value) { return value.str(); }

// Validates every character and decides the range on the digits before
// building anything, so the work is linear in the token's length: a
// million-digit token is answered at once.
Result<Uint128> readBigInteger(std::string_view token) {
  constexpr Refusal kOutOfRange{message::kRange128, RefusalKind::kOutOfRange};
  std::string_view digits = token;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) {
    digits.remove_prefix(1);
  }
  unsigned radix = 10;
  // 2^128 - 1 in this radix; a number with more significant digits is out
  // of range, and one with as many is compared digit by digit. In
  // hexadecimal every 32-digit number fits.
  std::string_view largest = "340282366920938463463374607431768211455";
  std::string_view badCharacter = message::kBadDecimalDigit;
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    radix = 16;
    largest = "ffffffffffffffffffffffffffffffff";
    badCharacter = message::kBadRadixDigit;
  } else if (!digits.empty() && digits[0] == '0') {
    radix = 8;
    largest = "3777777777777777777777777777777777777777777";
    badCharacter = message::kBadRadixDigit;
  }
  for (const char c : digits) {
    if (static_cast<unsigned>(detail::hexDigitValue(c)) >= radix) {
      return Refusal{badCharacter};
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    return Uint128{0};  // no digit, or zeros only: "-", "0x", "-000" are all zero
  }
  digits.remove_prefix(first);
  // A negative number is no address.
  if (negative || digits.size() > largest.size() ||
      (radix != 16 && digits.size() == largest.size() && digits > largest)) {
    return kOutOfRange;
  }
  Uint128 value = 0;
  for (const char c : digits) {
    value = value * radix + static_cast<unsigned>(detail::hexDigitValue(c));
  }
  return value;
}

Result<std::string> ipv6ToBinary(std::string_view text) {
  const auto groups = readIpv6Groups(text);
  if (!groups) {
    return groups.refusal();
  }
  std::string out;
  out.reserve(128);
  for (const std::uint16_t group : groups.value()) {
    detail::appendBits(out, group, 16);
  }
  return out;
}

// The length is judged before any character, as for binaryToIpv4.
Result<std::string> binaryToIpv6(std::string_view text) {
  if (text.size() != 128) {
    return Refusal{message::kBinaryLength128};
  }
  Ipv6Groups groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto bits = detail::readBits(text.substr(16 * i, 16));
    if (!bits) {
      return bits.refusal();
    }
    groups[i] = static_cast<std::uint16_t>(bits.value());
  }
  return fullIpv6Text(groups);
}

}  // namespace ipconv
