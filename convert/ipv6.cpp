// IPv6 texts to and from the 128-bit value and the 128-character binary
// text, and the reading of the number typed for the value.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "address_convert.h"
#include "convert_detail.h"

namespace ipconv {
namespace {

// The value's high and low 64 bits. Boost's general shifts and masks cost
// more than the rest of a conversion, so values go in and out in halves.
struct Halves {
  std::uint64_t high;
  std::uint64_t low;
};

Halves halvesOf(const Uint128& value) {
  constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
  return {static_cast<std::uint64_t>(value >> 64U), static_cast<std::uint64_t>(value & kAllOnes)};
}

Uint128 fromHalves(Halves halves) {
  Uint128 value = halves.high;
  value <<= 64U;
  value |= halves.low;
  return value;
}

}  // namespace

namespace detail {

Uint128 valueOfGroups(const Ipv6Groups& groups) {
  Halves halves{0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    halves.high = (halves.high << 16U) | groups[i];
    halves.low = (halves.low << 16U) | groups[i + 4];
  }
  return fromHalves(halves);
}

std::string ipv6BinaryText(const Ipv6Groups& groups) {
  std::string out;
  out.reserve(128);
  for (const std::uint16_t group : groups) {
    appendBits(out, group, 16);
  }
  return out;
}

}  // namespace detail

Result<Uint128> ipv6ToDecimal(std::string_view text) {
  return detail::readThenWrite<readIpv6Groups, detail::valueOfGroups>(text);
}

std::string decimalToIpv6(const Uint128& value) {
  const Halves halves = halvesOf(value);
  Ipv6Groups groups{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto shift = static_cast<unsigned>(16 * (3 - i));
    groups[i] = static_cast<std::uint16_t>(halves.high >> shift);
    groups[i + 4] = static_cast<std::uint16_t>(halves.low >> shift);
  }
  return fullIpv6Text(groups);
}

// Long division of four 32-bit limbs by 10^9, nine digits a round, in
// plain 64-bit arithmetic: Boost's own str() takes three times as long.
std::string decimalText(const Uint128& value) {
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  constexpr std::uint32_t kChunk = 1000000000;
  const Halves halves = halvesOf(value);
  std::uint32_t limbs[4] = {
      static_cast<std::uint32_t>(halves.high >> 32U), static_cast<std::uint32_t>(halves.high),
      static_cast<std::uint32_t>(halves.low >> 32U), static_cast<std::uint32_t>(halves.low)};
  char digits[45];  // five rounds of nine, written from the end
  char* first = std::end(digits);
  do {
    std::uint64_t remainder = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t current = (remainder << 32U) | limb;
      limb = static_cast<std::uint32_t>(current / kChunk);
      remainder = current % kChunk;
    }
    // Below 10^9: its nine digits come out of 32-bit arithmetic, two at a
    // time from a table, which halves the divisions.
    auto chunk = static_cast<std::uint32_t>(remainder);
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t pair = 2 * (chunk % 100);
      chunk /= 100;
      *--first = kDigitPairs[pair + 1];
      *--first = kDigitPairs[pair];
    }
    *--first = static_cast<char>('0' + chunk);
  } while ((limbs[0] | limbs[1] | limbs[2] | limbs[3]) != 0);
  while (first + 1 != std::end(digits) && *first == '0') {
    ++first;  // the last round's leading zeros
  }
  return {first, std::end(digits)};
}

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
  return detail::readThenWrite<readIpv6Groups, detail::ipv6BinaryText>(text);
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
