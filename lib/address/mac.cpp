/*
 * Reads and writes MAC addresses and turns them into IPv6 interface identifiers and back. Reading
 * runs in two passes: the first non-hex character picks a spelling table, then one shared loop
 * reads the whole text by that table, group by group, and refuses at the first fault. The
 * identifier is built in one function, which both address builders combine with a 64-bit network,
 * and a reverse function recovers the MAC from an address's low 64 bits. Nothing is kept between
 * calls.
 */
#include "address/mac.h"

#include <cstddef>

#include "address/hex_digit.h"
#include "address/messages.h"
#include "address/standard_reading.h"

namespace ipconv {
namespace {

bool isHex(char c) { return hexDigitValue(c) != kNotHexDigit; }

// How a spelling cuts the bytes: into groups of `digits` hex digits
// between `separator`s, and what it says when a group is off.
struct Spelling {
  char separator;
  std::size_t digits;  // per group: 2 or 4
  std::string_view expected;
  std::string_view tooLong;
  std::string_view tooShort;
};

constexpr Spelling kColons{':', 2, message::kExpectedColon, message::kMacByteTooLong,
                           message::kMacByteTooShort};
constexpr Spelling kDashes{'-', 2, message::kExpectedDash, message::kMacByteTooLong,
                           message::kMacByteTooShort};
constexpr Spelling kDots{'.', 4, message::kExpectedDot, message::kMacGroupTooLong,
                         message::kMacGroupTooShort};

// The hex digits of one group, from `at`, shifted into the MAC after
// those before them; gives back where the group ends.
Result<std::size_t> readGroup(std::string_view text, std::size_t at, const Spelling& spelling,
                              Mac& mac, std::size_t& nibble) {
  // The group's length is counted from here, while `nibble` runs on across groups, so that bytes
  // fill alike for groups of 2 and of 4 digits.
  const std::size_t start = at;
  while (at < text.size() && isHex(text[at])) {
    // Tested before the digit is stored: with 12 digits over all groups, `nibble / 2` then stays
    // within the six bytes.
    if (at - start == spelling.digits) {
      return Refusal{spelling.tooLong, at + 1};
    }
    std::uint8_t& byte = mac.bytes[nibble / 2];
    // The high digit comes first: "4d" makes the byte 0x04, then 0x4d. This relies on the MAC
    // starting as zeros.
    byte = static_cast<std::uint8_t>((static_cast<unsigned>(byte) << 4U) | hexDigitValue(text[at]));
    ++nibble;
    ++at;
  }
  if (at - start == spelling.digits) {
    return at;
  }
  if (at > start) {
    return Refusal{spelling.tooShort, at + 1};
  }
  // No digit at all: either the text ended after a separator, or another character stands where a
  // group should start.
  return Refusal{at < text.size() ? message::kExpectedGroup : message::kMacTooFewBytes, at + 1};
}

Result<Mac> readSpelled(std::string_view text, const Spelling& spelling) {
  // 6 groups of 2 digits, or 3 groups of 4.
  const std::size_t groups = 12 / spelling.digits;
  Mac mac;
  std::size_t nibble = 0;  // of the 12
  std::size_t at = 0;
  for (std::size_t group = 0; group < groups; ++group) {
    if (group > 0) {
      if (at == text.size()) {
        return Refusal{message::kMacTooFewBytes, at + 1};
      }
      if (text[at] != spelling.separator) {
        return Refusal{spelling.expected, at + 1};
      }
      ++at;
    }
    const Result<std::size_t> end = readGroup(text, at, spelling, mac, nibble);
    if (!end) {
      return end.refusal();
    }
    at = end.value();
  }
  // A surplus hex digit was already refused inside the last group, so what stands here is a
  // separator or a foreign character.
  if (at < text.size()) {
    return Refusal{
        text[at] == spelling.separator ? message::kMacTooManyBytes : message::kUnexpected, at + 1};
  }
  return mac;
}

}  // namespace

Result<Mac> readMac(std::string_view text) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  std::size_t first = 0;
  while (first < text.size() && isHex(text[first])) {
    ++first;
  }
  // Hex digits alone, such as 001122334455, name no spelling and are refused without guessing one.
  if (first == text.size()) {
    return Refusal{message::kNoMacSeparator};
  }
  if (first == 0) {
    return Refusal{message::kExpectedGroup, 1};
  }
  switch (text[first]) {
    case ':':
      return readSpelled(text, kColons);
    case '-':
      return readSpelled(text, kDashes);
    case '.':
      return readSpelled(text, kDots);
    default:
      return Refusal{message::kUnexpected, first + 1};
  }
}

void appendMac(std::string& out, const Mac& mac) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (std::size_t i = 0; i < mac.bytes.size(); ++i) {
    if (i > 0) {
      out += ':';
    }
    out += kDigits[mac.bytes[i] >> 4U];
    out += kDigits[mac.bytes[i] & 0xFU];
  }
}

// 00:11:22:33:44:55 gives 0x021122fffe334455: the first byte's bit 0x02 flips and ff:fe goes in
// the middle.
std::uint64_t interfaceIdOf(const Mac& mac) {
  const std::array<std::uint8_t, 8> id = {
      static_cast<std::uint8_t>(mac.bytes[0] ^ 0x02U),  // the universal/local bit
      mac.bytes[1],
      mac.bytes[2],
      0xFF,
      0xFE,
      mac.bytes[3],
      mac.bytes[4],
      mac.bytes[5]};
  std::uint64_t value = 0;
  for (const std::uint8_t byte : id) {
    value = (value << 8U) | byte;
  }
  return value;
}

std::optional<Mac> macOf(Ipv6 address) {
  const auto id = static_cast<std::uint64_t>(address.bits);
  // Bits 24 to 39 hold the ff:fe; the network half was dropped by the cast, so the prefix plays no
  // part.
  if (((id >> 24U) & 0xFFFFU) != 0xFFFEU) {
    return std::nullopt;
  }
  const auto byteAt = [id](unsigned shift) { return static_cast<std::uint8_t>(id >> shift); };
  // Flipping the same bit again undoes interfaceIdOf(), so 02 becomes 00; the shifts skip from 40
  // to 16 to step over ff:fe.
  return Mac{{static_cast<std::uint8_t>(byteAt(56) ^ 0x02U), byteAt(48), byteAt(40), byteAt(16),
              byteAt(8), byteAt(0)}};
}

Result<Mac> readEui64Mac(std::string_view text) {
  const Result<Ipv6> address = readIpv6(text);
  if (!address) {
    return address.refusal();
  }
  if (const std::optional<Mac> mac = macOf(address.value())) {
    return *mac;
  }
  return Refusal{message::kNotEui64};
}

Result<Prefix> readSlash64(std::string_view text) {
  const Result<Prefix> prefix = readPrefix(text);
  // A failed reading skips this test and is passed on below with its own message and position.
  if (prefix && (prefix.value().address.is4() || prefix.value().length != 64)) {
    return Refusal{message::kNotSlash64};
  }
  return prefix;
}

Ipv6 linkLocalOf(const Mac& mac) { return Ipv6{(Uint128{0xFE80} << 112U) | interfaceIdOf(mac)}; }

Result<Ipv6> addressOf(const Prefix& prefix, const Mac& mac) {
  if (prefix.address.is4() || prefix.length != 64) {
    return Refusal{message::kNotSlash64};
  }
  // The host bits must be cleared before the OR, or they would mix into the identifier: with
  // 2001:db8::2/64, a last group of 4455 would become 4457.
  return Ipv6{prefix.network().bits | interfaceIdOf(mac)};
}

}  // namespace ipconv
