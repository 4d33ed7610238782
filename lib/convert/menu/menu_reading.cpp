// The menu's readings of IPv4, mapped and 6to4 texts, numbers and binary
// texts. Each address check accepts exactly the texts that its regular
// expression matches as a whole; the expressions are in
// tests/support/pattern_reference.cpp, where the tests and the fuzzer
// compare the two. In short (H is [0-9A-Fa-f]):
//   IPv4   ^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})$
//   mapped ^::ffff:(?:H{1,4}:){1,2}H{1,4}$|^0000:0000:0000:0000:0000:ffff:(?:H{1,4}:){1,2}H{1,4}$
//          |^0:0:0:0:0:ffff:H{4}:H{4}$
//   6to4   ^2002:H{4}:H{4}:0:0:0:0:0$
// The IPv6 pattern, too long to repeat here, is checked in menu_ipv6.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address/standard_reading.h"
#include "convert/menu/menu_detail.h"
#include "convert/menu/menu_messages.h"
#include "convert/menu/menu_reading.h"

namespace ipconv::menu {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Exactly four hexadecimal digits. Rejects "123", "12345", "123g".
bool isFourDigitGroup(std::string_view text) {
  return text.size() == 4 && detail::readGroup(text).has_value();
}

// "hhhh:llll": two four-digit groups, the tail of the mapped and 6to4 forms
// that name an IPv4 address exactly.
bool isTwoFourDigitGroups(std::string_view text) {
  return text.size() == 9 && text[4] == ':' && isFourDigitGroup(text.substr(0, 4)) &&
         isFourDigitGroup(text.substr(5));
}

// The groups after the prefix of an IPv4-mapped text: `count` is 2 or 3
// when the text has the mapped form, else 0.
struct MappedTail {
  std::size_t count = 0;
  std::array<std::uint16_t, 3> groups{};
};

// Two or three groups joined by ':', read into `tail`. Rejects "", "1",
// "1:", ":1", "1::2" and four groups.
bool readTwoOrThreeGroups(std::string_view text, MappedTail& tail) {
  for (;;) {
    const std::size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    const auto value = detail::readGroup(group);
    if (!value || tail.count == tail.groups.size()) {
      return false;
    }
    tail.groups.at(tail.count++) = *value;
    if (colon == std::string_view::npos) {
      return tail.count >= 2;
    }
    text.remove_prefix(colon + 1);
  }
}

// "::ffff:" or "0000:0000:0000:0000:0000:ffff:" and two or three groups;
// or "0:0:0:0:0:ffff:" and two four-digit groups. The prefix is exact,
// "ffff" in lower case.
MappedTail readMappedTail(std::string_view text) {
  MappedTail tail;
  for (const std::string_view prefix : {"::ffff:", "0000:0000:0000:0000:0000:ffff:"}) {
    if (startsWith(text, prefix)) {
      if (!readTwoOrThreeGroups(text.substr(prefix.size()), tail)) {
        tail.count = 0;
      }
      return tail;
    }
  }
  constexpr std::string_view kShortPrefix = "0:0:0:0:0:ffff:";
  if (startsWith(text, kShortPrefix) && isTwoFourDigitGroups(text.substr(kShortPrefix.size()))) {
    readTwoOrThreeGroups(text.substr(kShortPrefix.size()), tail);
  }
  return tail;
}

Ipv4 ipv4OfGroups(std::uint16_t high, std::uint16_t low) {
  return Ipv4{(std::uint32_t{high} << 16U) | low};
}

// Reads a run of '0'/'1' characters, most significant first; any other
// byte is refused. 64 bits at a time: shifting each bit into 128 makes
// every step wait for the one before it.
Result<Uint128> readBits(std::string_view bits) {
  Uint128 value = 0;
  for (std::size_t start = 0; start < bits.size(); start += 64) {
    const std::string_view chunk = bits.substr(start, 64);
    std::uint64_t word = 0;
    for (const char c : chunk) {
      if (c != '0' && c != '1') {
        return Refusal{message::kNotBinary};
      }
      word = (word << 1U) | static_cast<unsigned>(c - '0');
    }
    value = (value << chunk.size()) | word;
  }
  return value;
}

}  // namespace

namespace detail {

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
    while (at < text.size() && isDecimalDigit(text[at]) && digits < 3) {
      number = number * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) {
      return {};
    }
    quad.fits = quad.fits && number <= 255;
    quad.value = (quad.value << 8U) | (number & 0xFFU);
  }
  quad.matches = at == text.size();
  quad.fits = quad.fits && quad.matches;
  return quad;
}

}  // namespace detail

bool isValidIpv4(std::string_view text) { return ipconv::readIpv4(text).ok(); }

bool isValidIpv4MappedIpv6(std::string_view text) { return readMappedTail(text).count > 0; }

// "2002:", a four-digit group, ':', a four-digit group, ":0:0:0:0:0".
bool isValid6to4Ipv6(std::string_view text) {
  constexpr std::string_view kPrefix = "2002:";
  constexpr std::string_view kSuffix = ":0:0:0:0:0";
  return text.size() == kPrefix.size() + 9 + kSuffix.size() && startsWith(text, kPrefix) &&
         text.substr(kPrefix.size() + 9) == kSuffix &&
         isTwoFourDigitGroups(text.substr(kPrefix.size(), 9));
}

Result<Ipv4> readIpv4(std::string_view text) {
  const Result<Ipv4> address = ipconv::readIpv4(text);
  if (!address) {
    return Refusal{message::kInvalidIpv4};
  }
  return address;
}

// The groups after the prefix are read by value, so ::ffff:c0a8:101 is
// 192.168.1.1 like ::ffff:c0a8:0101. The form also admits three groups
// after the prefix; that is no IPv4-mapped address and is refused.
Result<Ipv4> readMapped(std::string_view text) {
  const MappedTail tail = readMappedTail(text);
  if (tail.count != 2) {
    return Refusal{message::kInvalidMapped};
  }
  return ipv4OfGroups(tail.groups[0], tail.groups[1]);
}

Result<Ipv4> readSixToFour(std::string_view text) {
  if (!isValid6to4Ipv6(text)) {
    return Refusal{message::kInvalid6to4};
  }
  // "2002:hhhh:llll:0:0:0:0:0": both groups have exactly four digits.
  return ipv4OfGroups(*detail::readGroup(text.substr(5, 4)),
                      *detail::readGroup(text.substr(10, 4)));
}

// Linear in the token's length: leading zeros are skipped and a run of
// more than ten significant digits is out of range without being summed,
// so no token, however long, is wrapped or truncated into range.
Result<Ipv4> readDecimalValue(std::string_view token) {
  constexpr Refusal kOutOfRange{message::kRange32};
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  const auto isDigit = [token](std::size_t at) {
    return at < token.size() && detail::isDecimalDigit(token[at]);
  };
  if (!isDigit(pos)) {
    return Refusal{message::kNotADecimal};
  }
  while (isDigit(pos) && token[pos] == '0') {
    ++pos;
  }
  std::uint64_t value = 0;
  std::size_t significant = 0;
  for (; isDigit(pos); ++pos) {
    if (++significant > 10) {
      return kOutOfRange;
    }
    value = value * 10 + static_cast<std::uint64_t>(token[pos] - '0');
  }
  // A negative number is no address; "-0" is still zero.
  if (value > 0xFFFFFFFFU || (negative && value != 0)) {
    return kOutOfRange;
  }
  return Ipv4{static_cast<std::uint32_t>(value)};
}

// Validates every character and decides the range on the digits before
// building anything, so the work is linear in the token's length: a
// million-digit token is answered at once.
Result<Ipv6> readBigInteger(std::string_view token) {
  constexpr Refusal kOutOfRange{message::kRange128};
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
    if (hexDigitValue(c) >= radix) {
      return Refusal{badCharacter};
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    return Ipv6{0};  // no digit, or zeros only: "-", "0x", "-000" are all zero
  }
  digits.remove_prefix(first);
  // A negative number is no address.
  if (negative || digits.size() > largest.size() ||
      (radix != 16 && digits.size() == largest.size() && digits > largest)) {
    return kOutOfRange;
  }
  Uint128 value = 0;
  for (const char c : digits) {
    value = value * radix + hexDigitValue(c);
  }
  return Ipv6{value};
}

Result<Ipv4> readBinary32(std::string_view text) {
  if (text.size() != 32) {
    return Refusal{message::kBinaryLength32};
  }
  const Result<Uint128> bits = readBits(text);
  if (!bits) {
    return bits.refusal();
  }
  return Ipv4{static_cast<std::uint32_t>(bits.value())};
}

Result<Ipv6> readBinary128(std::string_view text) {
  if (text.size() != 128) {
    return Refusal{message::kBinaryLength128};
  }
  const Result<Uint128> bits = readBits(text);
  if (!bits) {
    return bits.refusal();
  }
  return Ipv6{bits.value()};
}

}  // namespace ipconv::menu
