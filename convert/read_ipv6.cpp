// IPv6 texts as RFC 4291 section 2.2 spells them, read in one pass: each
// group is checked and added as it goes by, and "::" is widened at the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  const auto lower = static_cast<char>(c | 0x20);
  if (lower >= 'a' && lower <= 'f') {
    return lower - 'a' + 10;
  }
  return -1;
}

Refusal shifted(Refusal refusal, std::size_t offset) {
  refusal.position += offset;
  return refusal;
}

}  // namespace

// Refuses: "" (empty), ":1::" and "1:" (a single colon at either end),
// "12345::" (five digits), "1::2::3" (a second "::"), ":::" and "1:g::"
// (no group where one must stand), "1:2:3:4:5:6:7:8:9" (nine groups),
// "1:2:3:4:5:6:7" (seven and no "::"), "1:2:3:4::5:6:7:8" ("::" for no
// group), "1:2:3:4:5:6:7:1.2.3.4" and "1.2.3.4::" (a dotted quad that is
// not the last 32 bits), "::1.2.3.256" (the quad's own faults) and
// "fe80::1%eth0" (zones).
Result<Ipv6> readIpv6(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0) {
    return Refusal{message::kEmpty};
  }
  std::uint16_t groups[8] = {};
  std::size_t count = 0;
  constexpr std::size_t kNoGap = 9;  // "::" may stand after the eighth group too
  std::size_t gap = kNoGap;          // where "::" stands among the groups
  std::size_t gapAt = 0;
  std::size_t at = 0;
  if (text[0] == ':') {
    if (size == 1 || text[1] != ':') {
      return Refusal{message::kLeadingColon, 1};
    }
    gap = 0;
    gapAt = 1;
    at = 2;
  }
  while (at < size) {
    const std::size_t start = at;
    unsigned value = 0;
    for (int digit = 0; at < size && (digit = hexValue(text[at])) >= 0; ++at) {
      if (at - start == 4) {
        // "1.2.3.4" has no five-digit run, so this is no dotted quad.
        return Refusal{message::kGroupTooLong, at + 1};
      }
      value = value * 16 + static_cast<unsigned>(digit);
    }
    if (at < size && text[at] == '.') {
      // A dotted quad ends the text and stands for its last two groups.
      if (count > 6 || (gap == kNoGap && count != 6)) {
        return Refusal{count > 6 ? message::kTooManyGroups : message::kDottedTooEarly, start + 1};
      }
      const Result<Ipv4> quad = readIpv4(text.substr(start));
      if (!quad) {
        return shifted(quad.refusal(), start);
      }
      groups[count++] = static_cast<std::uint16_t>(quad.value().bits >> 16U);
      groups[count++] = static_cast<std::uint16_t>(quad.value().bits);
      break;
    }
    if (at == start) {
      return Refusal{message::kExpectedGroup, at + 1};
    }
    if (count == 8) {
      return Refusal{message::kTooManyGroups, start + 1};
    }
    groups[count++] = static_cast<std::uint16_t>(value);
    if (at == size) {
      break;
    }
    if (text[at] != ':') {
      return Refusal{message::kUnexpected, at + 1};
    }
    if (++at == size) {
      return Refusal{message::kTrailingColon, at};
    }
    if (text[at] == ':') {
      if (gap != kNoGap) {
        return Refusal{message::kSecondDoubleColon, at};
      }
      gap = count;
      gapAt = at;
      ++at;
    }
  }
  if (gap == kNoGap) {
    if (count < 8) {
      return Refusal{message::kTooFewGroups, size + 1};
    }
  } else if (count == 8) {
    return Refusal{message::kEmptyDoubleColon, gapAt};
  }
  // The groups after "::" move to the end; the zeros between are "::".
  Uint128 bits = 0;
  const std::size_t zeros = 8 - count;
  for (std::size_t i = 0; i < 8; ++i) {
    std::uint16_t group = 0;
    if (i < gap) {
      group = groups[i];
    } else if (i >= gap + zeros) {
      group = groups[i - zeros];
    }
    bits = (bits << 16U) | group;
  }
  return Ipv6{bits};
}

Result<Address> readAddress(std::string_view text) {
  if (text.find(':') != std::string_view::npos) {
    const Result<Ipv6> address = readIpv6(text);
    if (!address) {
      return address.refusal();
    }
    return Address(address.value());
  }
  const Result<Ipv4> address = readIpv4(text);
  if (!address) {
    return address.refusal();
  }
  return Address(address.value());
}

}  // namespace ipconv
