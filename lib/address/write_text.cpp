#include "address/write_text.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "address/carried_ipv4.h"
#include "address/network.h"

namespace ipconv {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Exactly `width` lower-case hexadecimal digits, written into room made at
// once: a character at a time through += costs a capacity check each.
void appendHex(std::string& out, std::uint32_t value, int width) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width));
  char* digits = out.data() + start;
  for (int digit = width - 1; digit >= 0; --digit) {
    *digits++ = kHexDigits[(value >> (4U * static_cast<unsigned>(digit))) & 0xFU];
  }
}

// A group without its leading zeros, at least one digit.
void appendShortGroup(std::string& out, std::uint16_t group) {
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (static_cast<unsigned>(group) >> static_cast<unsigned>(shift)) & 0xFU;
    started = started || digit != 0 || shift == 0;
    if (started) {
      out += kHexDigits[digit];
    }
  }
}

// The first `count` groups as RFC 5952 writes them: the longest run of two
// or more zero groups among them (the first of equals) as "::", a single
// zero group as it is.
void appendShortGroups(std::string& out, const Ipv6Groups& groups, std::size_t count) {
  std::size_t bestStart = count;
  std::size_t bestLength = 1;
  for (std::size_t i = 0; i < count;) {
    std::size_t end = i;
    while (end < count && groups[end] == 0) {
      ++end;
    }
    if (end - i > bestLength) {
      bestStart = i;
      bestLength = end - i;
    }
    i = end == i ? i + 1 : end;
  }
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i == bestStart) {
      out += "::";
      i += bestLength - 1;
      continue;
    }
    if (out.size() > start && out.back() != ':') {
      out += ':';
    }
    appendShortGroup(out, groups[i]);
  }
}

// The two groups that carry an IPv4 address inside the menu's IPv6 texts.
void appendTwoGroups(std::string& out, Ipv4 address) {
  appendHex(out, address.bits >> 16U, 4);
  out += ':';
  appendHex(out, address.bits & 0xFFFFU, 4);
}

}  // namespace

void appendDottedQuad(std::string& out, Ipv4 address) {
  char text[15];
  char* end = text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned byte = (address.bits >> static_cast<unsigned>(shift)) & 0xFFU;
    if (byte >= 100) {
      *end++ = static_cast<char>('0' + byte / 100);
    }
    if (byte >= 10) {
      *end++ = static_cast<char>('0' + byte / 10 % 10);
    }
    *end++ = static_cast<char>('0' + byte % 10);
    if (shift > 0) {
      *end++ = '.';
    }
  }
  out.append(text, end);
}

void appendMappedText(std::string& out, Ipv4 address) {
  out += "::ffff:";
  appendTwoGroups(out, address);
}

void appendSixToFourText(std::string& out, Ipv4 address) {
  out += "2002:";
  appendTwoGroups(out, address);
  out += ":0:0:0:0:0";
}

// Nine digits a round, each round a division of the value by 10^9 in 32-bit
// limbs: the compiler's own 128-bit division is a library call that takes
// several times as long. Within a round the digits come two at a time
// from a table. A value of 32 bits, as every IPv4 address is, needs no
// rounds: its digits come two at a time straight from it.
void appendDecimal(std::string& out, Uint128 value) {
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[45];  // five rounds of nine, written from the end
  char* first = std::end(digits);
  if (value >> 32U == 0) {
    auto rest = static_cast<std::uint32_t>(value);
    while (rest >= 100) {
      const std::uint32_t pair = 2 * (rest % 100);
      rest /= 100;
      *--first = kDigitPairs[pair + 1];
      *--first = kDigitPairs[pair];
    }
    if (rest >= 10) {
      const std::uint32_t pair = 2 * rest;
      *--first = kDigitPairs[pair + 1];
      *--first = kDigitPairs[pair];
    } else {
      *--first = static_cast<char>('0' + rest);
    }
    out.append(first, static_cast<std::size_t>(std::end(digits) - first));
    return;
  }
  constexpr std::uint32_t kChunk = 1000000000;
  std::uint32_t limbs[4] = {
      static_cast<std::uint32_t>(value >> 96U), static_cast<std::uint32_t>(value >> 64U),
      static_cast<std::uint32_t>(value >> 32U), static_cast<std::uint32_t>(value)};
  do {
    std::uint64_t remainder = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t current = (remainder << 32U) | limb;
      limb = static_cast<std::uint32_t>(current / kChunk);
      remainder = current % kChunk;
    }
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
  out.append(first, static_cast<std::size_t>(std::end(digits) - first));
}

void appendBinary(std::string& out, Uint128 value, int width) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width));
  char* bits = out.data() + start;
  for (int bit = width - 1; bit >= 0; --bit) {
    *bits++ = static_cast<char>('0' + static_cast<int>((value >> static_cast<unsigned>(bit)) & 1U));
  }
}

void appendIpv4Hex(std::string& out, Ipv4 address) {
  static constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) {
    out += kUpperHexDigits[(address.bits >> static_cast<unsigned>(shift)) & 0xFU];
  }
}

void appendFullIpv6(std::string& out, Ipv6 address) {
  for (std::size_t i = 0; i < 8; ++i) {
    if (i > 0) {
      out += ':';
    }
    appendHex(out, address.group(i), 4);
  }
}

void appendShortIpv6(std::string& out, Ipv6 address) {
  if (mappedIpv4(address)) {
    appendIpv6WithDottedTail(out, address);
    return;
  }
  appendShortGroups(out, address.groups(), 8);
}

void appendIpv6WithDottedTail(std::string& out, Ipv6 address) {
  appendShortGroups(out, address.groups(), 6);
  if (out.back() != ':') {
    out += ':';
  }
  appendDottedQuad(out, Ipv4{static_cast<std::uint32_t>(address.bits)});
}

void appendAddress(std::string& out, const Address& address) {
  if (address.is4()) {
    appendDottedQuad(out, address.v4());
  } else {
    appendShortIpv6(out, address.v6());
  }
}

// The length is 0 to 128: its digits need no 128-bit division.
void appendPrefix(std::string& out, const Prefix& prefix) {
  appendAddress(out, prefix.address);
  out += '/';
  const auto length = static_cast<unsigned>(prefix.length);
  if (length >= 100) {
    out += static_cast<char>('0' + length / 100);
  }
  if (length >= 10) {
    out += static_cast<char>('0' + length / 10 % 10);
  }
  out += static_cast<char>('0' + length % 10);
}

void appendRange(std::string& out, const Range& range) {
  appendAddress(out, range.first);
  out += '-';
  appendAddress(out, range.last);
}

void appendRangeSize(std::string& out, const Range& range) {
  const Uint128 sizeLessOne = range.last.bits - range.first.bits;
  if (sizeLessOne != kUint128Max) {
    appendDecimal(out, sizeLessOne + 1);
    return;
  }
  // 2^128 - 1 ends in 5, so adding one changes only the last digit.
  appendDecimal(out, kUint128Max);
  ++out.back();
}

void appendIpv4Decimal(std::string& out, Ipv4 address) { appendDecimal(out, address.bits); }
void appendIpv6Decimal(std::string& out, Ipv6 address) { appendDecimal(out, address.bits); }
void appendIpv4Binary(std::string& out, Ipv4 address) { appendBinary(out, address.bits, 32); }
void appendIpv6Binary(std::string& out, Ipv6 address) { appendBinary(out, address.bits, 128); }

void appendPrefixRange(std::string& out, const Prefix& prefix) {
  appendRange(out, rangeOf(prefix));
}

void appendCoveringPrefixes(std::string& out, const Range& range) {
  const std::size_t start = out.size();
  forEachPrefixOf(range, [&out, start](const Prefix& prefix) {
    if (out.size() > start) {
      out += ' ';
    }
    appendPrefix(out, prefix);
  });
}

void appendIpv4Netmask(std::string& out, int length) {
  appendDottedQuad(out, Ipv4{static_cast<std::uint32_t>(netmask(32, length))});
}

void appendPrefixLength(std::string& out, int length) {
  appendDecimal(out, static_cast<Uint128>(length));
}

std::string textOf(void (*append)(std::string&, const Address&), const Address& address) {
  std::string out;
  append(out, address);
  return out;
}

std::string textOf(void (*append)(std::string&, const Prefix&), const Prefix& prefix) {
  std::string out;
  append(out, prefix);
  return out;
}

std::string textOf(void (*append)(std::string&, const Range&), const Range& range) {
  std::string out;
  append(out, range);
  return out;
}

std::string binaryText(Uint128 value, int width) {
  std::string out;
  appendBinary(out, value, width);
  return out;
}

}  // namespace ipconv
