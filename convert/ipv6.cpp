// IPv6 texts to and from the 128-bit value and the 128-character binary
// text, and the reading of the number typed for the value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "address_convert.h"
#include "convert_detail.h"

namespace ipconv {
namespace {

constexpr char kInvalidIpv6[] = "Invalid IPv6 address";
constexpr char kRange128[] = "Decimal value is out of range for IPv6 conversion";

[[noreturn]] void throwInvalidIpv6() { throw std::invalid_argument(kInvalidIpv6); }

const BigInt& twoTo128() {
  static const BigInt value = BigInt(1) << 128U;
  return value;
}

// Appends one group to the `count` already read; a ninth is refused, which
// the pattern never lets by.
void pushGroup(Ipv6Groups& groups, std::size_t& count, std::uint16_t value) {
  if (count == groups.size()) {
    throwInvalidIpv6();
  }
  groups.at(count++) = value;
}

// A dotted quad inside an IPv6 text is the address's low 32 bits. The
// pattern admits any one to three digits per number; above 255 is refused
// (999.999.999.999 is no address). Leading zeros are decimal.
void pushDottedGroups(Ipv6Groups& groups, std::size_t& count, std::string_view dotted) {
  std::uint32_t value = 0;
  std::uint32_t number = 0;
  for (const char c : dotted) {
    if (c == '.') {
      value = (value << 8U) | number;
      number = 0;
      continue;
    }
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
    if (number > 255) {
      throwInvalidIpv6();
    }
  }
  value = (value << 8U) | number;
  pushGroup(groups, count, static_cast<std::uint16_t>(value >> 16U));
  pushGroup(groups, count, static_cast<std::uint16_t>(value & 0xFFFFU));
}

// Reads a text that isValidIpv6 accepts, cut at every ':' (a ':' that ends
// the text closes the last segment and opens none, so "::1:" gives "", "",
// "1"). The empty segments mark the one place of "::" (the two that a
// leading "::" gives are one place, and so is the lone leading ':' of the
// ":a:b:1.2.3.4" form); the zero groups missing from eight go there. A text
// with no such place and fewer than eight groups is a dotted quad alone,
// read as ::a.b.c.d.
Ipv6Groups readAcceptedIpv6Groups(std::string_view text) {
  constexpr std::size_t kNoPlace = 8 + 1;
  Ipv6Groups read{};  // in the order of the text
  std::size_t count = 0;
  std::size_t place = kNoPlace;  // how many groups stand before "::"
  bool previousEmpty = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string_view segment =
        text.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (segment.empty()) {
      if (place != kNoPlace && !previousEmpty) {
        throwInvalidIpv6();  // a second "::"; the pattern never lets one by
      }
      place = place == kNoPlace ? count : place;
      previousEmpty = true;
    } else {
      previousEmpty = false;
      if (segment.find('.') != std::string_view::npos) {
        pushDottedGroups(read, count, segment);
      } else {
        pushGroup(read, count, detail::readHexGroup(segment));
      }
    }
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
      break;
    }
    start = colon + 1;
  }
  if (place == kNoPlace) {
    place = 0;
  }
  Ipv6Groups result{};
  for (std::size_t i = 0; i < count; ++i) {
    result.at(i < place ? i : 8 - count + i) = read.at(i);
  }
  return result;
}

}  // namespace

Ipv6Groups readIpv6Groups(const std::string& text) {
  if (!isValidIpv6(text)) {
    throwInvalidIpv6();
  }
  return readAcceptedIpv6Groups(text);
}

std::string fullIpv6Text(const Ipv6Groups& groups) {
  std::string out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) {
      out += ':';
    }
    detail::appendHex(out, groups[i], 4);
  }
  return out;
}

// The two conversions check the text themselves before anything else, so
// that a refusal is thrown straight to the caller: each frame and each
// destructor that an exception passes on its way costs hundreds of
// nanoseconds, more than the whole conversion.
BigInt ipv6ToDecimal(const std::string& text) {
  if (!isValidIpv6(text)) {
    throw std::invalid_argument(kInvalidIpv6);
  }
  const Ipv6Groups groups = readAcceptedIpv6Groups(text);
  BigInt value = 0;
  for (const std::uint16_t group : groups) {
    value <<= 16U;
    value += group;
  }
  return value;
}

std::string decimalToIpv6(const BigInt& value) {
  BigInt reduced = value % twoTo128();
  if (reduced < 0) {
    reduced += twoTo128();
  }
  Ipv6Groups groups{};
  for (std::size_t i = groups.size(); i-- > 0;) {
    groups.at(i) = static_cast<std::uint16_t>((reduced & 0xFFFFU).convert_to<unsigned>());
    reduced >>= 16U;
  }
  return fullIpv6Text(groups);
}

// Validates every character and decides the range on the digits before
// building anything, then builds the value from the significant digits
// only, so the work is linear in the token's length (a million-digit token
// is answered at once) and a failure unwinds through no big number.
BigInt readBigInteger(const std::string& token) {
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
  const char* badCharacter = "Unexpected character encountered in input.";
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    radix = 16;
    largest = "ffffffffffffffffffffffffffffffff";
    badCharacter = "Unexpected content found while parsing character string.";
  } else if (!digits.empty() && digits[0] == '0') {
    radix = 8;
    largest = "3777777777777777777777777777777777777777777";
    badCharacter = "Unexpected content found while parsing character string.";
  }
  for (const char c : digits) {
    if (static_cast<unsigned>(detail::hexDigitValue(c)) >= radix) {
      throw std::invalid_argument(badCharacter);
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    return 0;  // no digit, or zeros only: "-", "0x", "-000" are all zero
  }
  digits.remove_prefix(first);
  // A negative number is no address.
  if (negative || digits.size() > largest.size() ||
      (radix != 16 && digits.size() == largest.size() && digits > largest)) {
    throw std::out_of_range(kRange128);
  }
  BigInt value = 0;
  for (const char c : digits) {
    value *= radix;
    value += static_cast<unsigned>(detail::hexDigitValue(c));
  }
  return value;
}

std::string ipv6ToBinary(const std::string& text) {
  if (!isValidIpv6(text)) {
    throw std::invalid_argument(kInvalidIpv6);
  }
  const Ipv6Groups groups = readAcceptedIpv6Groups(text);
  std::string out;
  for (const std::uint16_t group : groups) {
    detail::appendBits(out, group, 16);
  }
  return out;
}

std::string binaryToIpv6(const std::string& text) {
  // Length is tested before any character is looked at.
  if (text.size() != 128) {
    throw std::invalid_argument("Binary string must be 128 bits long");
  }
  const std::string_view bits = text;
  Ipv6Groups groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups.at(i) = static_cast<std::uint16_t>(detail::readBits(bits.substr(16 * i, 16)));
  }
  return fullIpv6Text(groups);
}

}  // namespace ipconv
