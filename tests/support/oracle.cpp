/*
 * Carries an address between a 128-bit number, eight groups and text. The groups hold host-order
 * values with the most significant first, so valueOf and groupsOf undo each other, and the inet
 * functions change byte order only where they meet the C library. parseNumber reads back what
 * inRadix writes. No state is kept between calls.
 */
#include "support/oracle.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>

namespace ipconv::test {

std::string hexText(unsigned value, int width) {
  // snprintf cuts the text at 15 characters and the NUL, so width must not exceed 15.
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%0*x", width, value);
  return buffer.data();
}

std::string inRadix(U128 value, unsigned radix) {
  std::string digits;
  // Digits come out lowest first, hence the reversal: 10 in radix 2 gives 0101, then 1010. Testing
  // after the body gives 0 its one digit.
  do {
    digits += "0123456789abcdef"[static_cast<unsigned>(value % radix)];
    value /= radix;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string decimalOf(U128 value) { return inRadix(value, 10); }

std::string bitsOf(U128 value, unsigned width) {
  std::string bits;
  // Width 4 visits bits 3 to 0, and width 0 gives an empty text. Width must not exceed 128, as a
  // longer shift is undefined.
  for (unsigned bit = width; bit-- > 0;) {
    bits += ((value >> bit) & 1U) != 0 ? '1' : '0';
  }
  return bits;
}

U128 valueOf(const Groups& groups) {
  U128 value = 0;
  for (const std::uint16_t group : groups) {
    value = (value << 16U) | group;
  }
  return value;
}

Groups groupsOf(U128 value) {
  Groups groups{};
  for (std::size_t i = groups.size(); i-- > 0;) {
    groups.at(i) = static_cast<std::uint16_t>(value & 0xFFFFU);
    value >>= 16U;
  }
  return groups;
}

std::string fullText(const Groups& groups) {
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    text += (i > 0 ? ":" : "") + hexText(groups.at(i), 4);
  }
  return text;
}

// A digit's place in the digits of base 16, found by search rather than by
// the ranges the product tests, so that a slip in one is not in the other.
int digitValue(char c) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  const bool upper = c >= 'A' && c <= 'F';
  // Only A to F are folded to lower case, so any other capital is still not found.
  const std::size_t at = kDigits.find(upper ? static_cast<char>(c - 'A' + 'a') : c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::optional<U128> parseNumber(std::string_view digits, unsigned radix) {
  U128 value = 0;
  for (const char c : digits) {
    const int digit = digitValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) {
      return std::nullopt;
    }
    // Tested before multiplying, because U128 would wrap silently. In radix 16 with digit f the
    // limit is 2^124 - 1: thirty-two f's pass, a thirty-third is refused.
    if (value > (kAllOnes128 - static_cast<unsigned>(digit)) / radix) {
      return std::nullopt;
    }
    value = value * radix + static_cast<unsigned>(digit);
  }
  return value;
}

std::optional<std::uint32_t> inetIpv4(const std::string& text) {
  in_addr address{};
  if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &address) != 1) {
    return std::nullopt;
  }
  return ntohl(address.s_addr);
}

std::optional<Groups> inetIpv6(const std::string& text) {
  in6_addr address{};
  if (text.find('\0') != std::string::npos || inet_pton(AF_INET6, text.c_str(), &address) != 1) {
    return std::nullopt;
  }
  Groups groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // The bytes are in network order, high byte first: 0x20 and 0x01 make 0x2001.
    groups.at(i) =
        static_cast<std::uint16_t>((address.s6_addr[2 * i] << 8U) | address.s6_addr[2 * i + 1]);
  }
  return groups;
}

std::string inetIpv4Text(std::uint32_t value) {
  in_addr address{};
  address.s_addr = htonl(value);
  std::array<char, INET_ADDRSTRLEN> buffer{};
  inet_ntop(AF_INET, &address, buffer.data(), buffer.size());
  return buffer.data();
}

std::string inetIpv6Text(const Groups& groups) {
  in6_addr address{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    address.s6_addr[2 * i] = static_cast<std::uint8_t>(groups.at(i) >> 8U);
    address.s6_addr[2 * i + 1] = static_cast<std::uint8_t>(groups.at(i) & 0xFFU);
  }
  std::array<char, INET6_ADDRSTRLEN> buffer{};
  inet_ntop(AF_INET6, &address, buffer.data(), buffer.size());
  return buffer.data();
}

}  // namespace ipconv::test
