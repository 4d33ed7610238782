// IPv4 dotted quads to and from the mapped and 6to4 IPv6 texts, the 32-bit
// value and the 32-character binary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "address_convert.h"
#include "convert_detail.h"

namespace ipconv {
namespace {

Result<std::uint32_t> readIpv4(std::string_view text) {
  const detail::DottedQuad quad = detail::readDottedQuad(text);
  if (!quad.fits) {
    return Refusal{message::kInvalidIpv4};
  }
  return quad.value;
}

// The two groups that carry an IPv4 address inside an IPv6 text.
void appendTwoGroups(std::string& out, std::uint32_t value) {
  detail::appendHex(out, value >> 16U, 4);
  out += ':';
  detail::appendHex(out, value & 0xFFFFU, 4);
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

std::string dottedQuadOfGroups(std::uint16_t high, std::uint16_t low) {
  return dottedQuad((std::uint32_t{high} << 16U) | low);
}

}  // namespace

namespace detail {

std::string mappedText(std::uint32_t value) {
  std::string out = "::ffff:";
  appendTwoGroups(out, value);
  return out;
}

std::string sixToFourText(std::uint32_t value) {
  std::string out = "2002:";
  appendTwoGroups(out, value);
  out += ":0:0:0:0:0";
  return out;
}

std::string ipv4BinaryText(std::uint32_t value) {
  std::string out;
  out.reserve(32);
  appendBits(out, value, 32);
  return out;
}

}  // namespace detail

Result<std::string> ipv4ToIpv6(std::string_view text) {
  return detail::readThenWrite<readIpv4, detail::mappedText>(text);
}

// The groups after the prefix are read by value, so ::ffff:c0a8:101 is
// 192.168.1.1 like ::ffff:c0a8:0101. The form also admits three groups
// after the prefix; that is no IPv4-mapped address and is refused.
Result<std::string> ipv6ToIpv4(std::string_view text) {
  const detail::MappedTail tail = detail::readMappedTail(text);
  if (tail.count != 2) {
    return Refusal{message::kInvalidMapped};
  }
  return dottedQuadOfGroups(tail.groups[0], tail.groups[1]);
}

Result<std::string> ipv4To6to4(std::string_view text) {
  return detail::readThenWrite<readIpv4, detail::sixToFourText>(text);
}

Result<std::string> ipv6ToIpv4From6to4(std::string_view text) {
  if (!isValid6to4Ipv6(text)) {
    return Refusal{message::kInvalid6to4};
  }
  // "2002:hhhh:llll:0:0:0:0:0": both groups have exactly four digits.
  return dottedQuadOfGroups(*detail::readGroup(text.substr(5, 4)),
                            *detail::readGroup(text.substr(10, 4)));
}

Result<std::uint32_t> ipv4ToDecimal(std::string_view text) { return readIpv4(text); }

std::string decimalToIpv4(std::uint32_t value) { return dottedQuad(value); }

// Linear in the token's length: leading zeros are skipped and a run of
// more than ten significant digits is out of range without being summed,
// so no token, however long, is wrapped or truncated into range.
Result<std::uint32_t> readDecimalValue(std::string_view token) {
  constexpr Refusal kOutOfRange{message::kRange32, RefusalKind::kOutOfRange};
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
  return static_cast<std::uint32_t>(value);
}

Result<std::string> ipv4ToBinary(std::string_view text) {
  return detail::readThenWrite<readIpv4, detail::ipv4BinaryText>(text);
}

// The length is judged before any character: a 33-character text of
// letters is refused for its length.
Result<std::string> binaryToIpv4(std::string_view text) {
  if (text.size() != 32) {
    return Refusal{message::kBinaryLength32};
  }
  return detail::readThenWrite<detail::readBits, dottedQuad>(text);
}

}  // namespace ipconv
