// IPv6 texts as RFC 4291 section 2.2 spells them, read in one pass: each
// group is checked and kept as it goes by, and "::" is widened at the end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/hex_digit.h"
#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {
namespace {

// "::" may also stand after the eighth group, so "nowhere" is past it.
constexpr std::size_t kNoGap = 9;

// The groups read so far and where "::" stands among them. They go into
// the bits as they come, so that nothing is left to move at the end but
// the groups before "::" up past the zeros.
struct Groups {
  Uint128 bits = 0;       // the groups since the start, or since "::"
  Uint128 beforeGap = 0;  // the groups before "::"
  std::size_t count = 0;  // both together
  std::size_t gap = kNoGap;
  std::size_t gapAt = 0;  // the 1-based position of the "::"

  void add(unsigned group) {
    bits = (bits << 16U) | group;
    ++count;
  }
};

// The hex digits of a group from `at` on: at most four, ending at `end`,
// or a fifth at `end` that makes the group too long.
struct HexRun {
  std::size_t end;
  unsigned value;
  bool tooLong;
};

HexRun readHexRun(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  unsigned value = 0;
  for (; at < text.size(); ++at) {
    const unsigned digit = hexDigitValue(text[at]);
    if (digit == kNotHexDigit) {
      break;
    }
    if (at - start == 4) {
      return {at, value, true};
    }
    value = value * 16 + digit;
  }
  return {at, value, false};
}

// A dotted quad from `start` to the end of the text: the last two groups.
// Refuses one that is not the last 32 bits ("1.2.3.4::", a quad after five
// groups and no "::", or after seven), and the quad's own faults in place.
std::optional<Refusal> readDottedTail(std::string_view text, std::size_t start, Groups& groups) {
  if (groups.count > 6) {
    return Refusal{message::kTooManyGroups, start + 1};
  }
  if (groups.gap == kNoGap && groups.count != 6) {
    return Refusal{message::kDottedTooEarly, start + 1};
  }
  const Result<Ipv4> quad = readIpv4(text.substr(start));
  if (!quad) {
    return placedAt(quad.refusal(), start);
  }
  groups.add(quad.value().bits >> 16U);
  groups.add(quad.value().bits & 0xFFFFU);
  return std::nullopt;
}

// The ':' after a group at `at`, or "::"; moves `at` past it. Refuses
// another character, a single ':' that ends the text and a second "::".
std::optional<Refusal> readSeparator(std::string_view text, std::size_t& at, Groups& groups) {
  if (text[at] != ':') {
    return Refusal{message::kUnexpected, at + 1};
  }
  if (++at == text.size()) {
    return Refusal{message::kTrailingColon, at};
  }
  if (text[at] == ':') {
    if (groups.gap != kNoGap) {
      return Refusal{message::kSecondDoubleColon, at};
    }
    groups.gap = groups.count;
    groups.gapAt = at;
    groups.beforeGap = groups.bits;
    groups.bits = 0;
    ++at;
  }
  return std::nullopt;
}

// Eight groups, or fewer and "::" for one or more zero groups between.
Result<Ipv6> widened(const Groups& groups, std::size_t size) {
  if (groups.gap == kNoGap && groups.count < 8) {
    return Refusal{message::kTooFewGroups, size + 1};
  }
  if (groups.gap != kNoGap && groups.count == 8) {
    return Refusal{message::kEmptyDoubleColon, groups.gapAt};
  }
  if (groups.gap == kNoGap || groups.gap == 0) {
    return Ipv6{groups.bits};
  }
  // 1 to 7 groups before "::": up past the zeros and the groups after it.
  return Ipv6{(groups.beforeGap << (16U * (8U - groups.gap))) | groups.bits};
}

// The groups, "::" and a dotted tail, in one pass; readIpv6 names a zone
// index where this stops at one.
Result<Ipv6> readGroups(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0) {
    return Refusal{message::kEmpty};
  }
  Groups groups;
  std::size_t at = 0;
  if (text[0] == ':') {
    if (size == 1 || text[1] != ':') {
      return Refusal{message::kLeadingColon, 1};
    }
    groups.gap = 0;
    groups.gapAt = 1;
    at = 2;
  }
  while (at < size) {
    const HexRun run = readHexRun(text, at);
    if (run.tooLong) {
      return Refusal{message::kGroupTooLong, run.end + 1};
    }
    if (run.end < size && text[run.end] == '.') {
      if (const auto refusal = readDottedTail(text, at, groups)) {
        return *refusal;
      }
      break;
    }
    if (run.end == at) {
      return Refusal{message::kExpectedGroup, at + 1};
    }
    if (groups.count == 8) {
      return Refusal{message::kTooManyGroups, at + 1};
    }
    groups.add(run.value);
    at = run.end;
    if (at == size) {
      break;
    }
    if (const auto refusal = readSeparator(text, at, groups)) {
      return *refusal;
    }
  }
  return widened(groups, size);
}

}  // namespace

// Refuses: "" (empty), ":1::" and "1:" (a single colon at either end),
// "12345::" (five digits), "1::2::3" (a second "::"), ":::" and "1:g::"
// (no group where one must stand), "1:2:3:4:5:6:7:8:9" (nine groups),
// "1:2:3:4:5:6:7" (seven and no "::"), "1:2:3:4::5:6:7:8" ("::" for no
// group), "1:2:3:4:5:6:7:1.2.3.4" and "1.2.3.4::" (a dotted quad that is
// not the last 32 bits), "::1.2.3.256" (the quad's own faults) and
// "fe80::1%eth0" (a zone index, named as such wherever it stops the
// reading: after a group, after "::" or after a dotted quad).
Result<Ipv6> readIpv6(std::string_view text) {
  Result<Ipv6> address = readGroups(text);
  if (!address) {
    const std::size_t at = address.refusal().position;
    if (at > 0 && at <= text.size() && text[at - 1] == '%') {
      return Refusal{message::kZoneIndex, at};
    }
  }
  return address;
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
