// IPv4 dotted quads to and from the mapped and 6to4 IPv6 texts, the 32-bit
// value and the 32-character binary text.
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

constexpr char kInvalidIpv4[] = "Invalid IPv4 address";
constexpr char kInvalidMapped[] = "Invalid IPv4-mapped IPv6 address";
constexpr char kInvalid6to4[] = "Invalid 6to4 IPv6 address";
constexpr char kRange32[] = "Decimal value must be between 0 and 4294967295";

std::array<std::uint8_t, 4> readValidIpv4(const std::string& text) {
  if (!isValidIpv4(text)) {
    throw std::invalid_argument(kInvalidIpv4);
  }
  return detail::readDottedQuad(text);
}

// Two bytes as one four-digit group: every byte takes two digits.
void appendGroup(std::string& out, std::uint8_t high, std::uint8_t low) {
  detail::appendHex(out, (std::uint32_t{high} << 8U) | low, 4);
}

std::string dottedQuad(std::uint32_t value) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((value >> static_cast<unsigned>(shift)) & 0xFFU);
    if (shift > 0) {
      out += '.';
    }
  }
  return out;
}

// The IPv4 address carried by two hexadecimal groups, high group first.
std::string dottedQuadOfGroups(std::string_view high, std::string_view low) {
  return dottedQuad((std::uint32_t{detail::readHexGroup(high)} << 16U) | detail::readHexGroup(low));
}

}  // namespace

std::string ipv4ToIpv6(const std::string& text) {
  const auto bytes = readValidIpv4(text);
  std::string out = "::ffff:";
  appendGroup(out, bytes[0], bytes[1]);
  out += ':';
  appendGroup(out, bytes[2], bytes[3]);
  return out;
}

// The groups after the prefix are read by value, so ::ffff:c0a8:101 is
// 192.168.1.1 like ::ffff:c0a8:0101. The pattern also admits three groups
// after the prefix; that is no IPv4-mapped address and is refused.
std::string ipv6ToIpv4(const std::string& text) {
  if (!isValidIpv4MappedIpv6(text)) {
    throw std::invalid_argument(kInvalidMapped);
  }
  std::string_view rest = text;
  for (const std::string_view prefix :
       {"::ffff:", "0000:0000:0000:0000:0000:ffff:", "0:0:0:0:0:ffff:"}) {
    if (detail::startsWith(text, prefix)) {
      rest.remove_prefix(prefix.size());
      break;
    }
  }
  const std::size_t colon = rest.find(':');
  const std::string_view high = rest.substr(0, colon);
  const std::string_view low = rest.substr(colon + 1);
  if (low.find(':') != std::string_view::npos) {
    throw std::invalid_argument(kInvalidMapped);
  }
  return dottedQuadOfGroups(high, low);
}

std::string ipv4To6to4(const std::string& text) {
  const auto bytes = readValidIpv4(text);
  std::string out = "2002:";
  appendGroup(out, bytes[0], bytes[1]);
  out += ':';
  appendGroup(out, bytes[2], bytes[3]);
  out += ":0:0:0:0:0";
  return out;
}

std::string ipv6ToIpv4From6to4(const std::string& text) {
  if (!isValid6to4Ipv6(text)) {
    throw std::invalid_argument(kInvalid6to4);
  }
  // "2002:hhhh:llll:0:0:0:0:0": both groups have exactly four digits.
  const std::string_view view = text;
  return dottedQuadOfGroups(view.substr(5, 4), view.substr(10, 4));
}

std::uint32_t ipv4ToDecimal(const std::string& text) {
  std::uint32_t value = 0;
  for (const std::uint8_t byte : readValidIpv4(text)) {
    value = (value << 8U) | byte;
  }
  return value;
}

std::string decimalToIpv4(std::uint32_t value) { return dottedQuad(value); }

// Linear in the token's length: leading zeros are skipped and a run of
// more than ten significant digits is out of range without being summed,
// so no token, however long, is wrapped or truncated into range.
std::uint32_t readDecimalValue(const std::string& token) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  const auto isDigit = [&token](std::size_t at) {
    return at < token.size() && token[at] >= '0' && token[at] <= '9';
  };
  if (!isDigit(pos)) {
    throw std::invalid_argument("stoul");
  }
  while (isDigit(pos) && token[pos] == '0') {
    ++pos;
  }
  std::uint64_t value = 0;
  std::size_t significant = 0;
  for (; isDigit(pos); ++pos) {
    if (++significant > 10) {
      throw std::out_of_range(kRange32);
    }
    value = value * 10 + static_cast<std::uint64_t>(token[pos] - '0');
  }
  // A negative number is no address; "-0" is still zero.
  if (value > 0xFFFFFFFFU || (negative && value != 0)) {
    throw std::out_of_range(kRange32);
  }
  return static_cast<std::uint32_t>(value);
}

std::string ipv4ToBinary(const std::string& text) {
  const auto bytes = readValidIpv4(text);  // before `out`: a refusal unwinds no string
  std::string out;
  for (const std::uint8_t byte : bytes) {
    detail::appendBits(out, byte, 8);
  }
  return out;
}

std::string binaryToIpv4(const std::string& text) {
  // Length is tested before any character is looked at.
  if (text.size() != 32) {
    throw std::invalid_argument("Binary string must be 32 bits long");
  }
  return dottedQuad(detail::readBits(text));
}

}  // namespace ipconv
