// IPv6 texts as RFC 4291 section 2.2 spells them, read in one pass: each
// group is checked and kept as it goes by, and "::" is widened at the end.
// Beside them, the readings of the IPv4 address that a mapped (::ffff:)
// or 6to4 (2002:) text carries.
#include <cstddef>
#include <optional>
#include <string_view>

#include "address/carried_ipv4.h"
#include "address/cursor.h"
#include "address/cursor_reading.h"
#include "address/hex_digit.h"
#include "address/messages.h"
#include "address/standard_reading.h"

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

// A dotted quad from `start` to the end: the last two groups. Refuses one
// that is not the last 32 bits ("1.2.3.4::", a quad after five groups and
// no "::", or after seven), and the quad's own faults in place.
std::optional<Refusal> readDottedTail(Cursor start, Groups& groups) {
  if (groups.count > 6) {
    return start.refuse(message::kTooManyGroups);
  }
  if (groups.gap == kNoGap && groups.count != 6) {
    return start.refuse(message::kDottedTooEarly);
  }
  const Result<Ipv4> quad = readIpv4(start);
  if (!quad) {
    return quad.refusal();
  }
  groups.add(quad.value().bits >> 16U);
  groups.add(quad.value().bits & 0xFFFFU);
  return std::nullopt;
}

// The hex digits of a group from the cursor on: at most four, the cursor
// left after them; or a fifth where the cursor stops, too many.
struct HexRun {
  unsigned value = 0;
  unsigned digits = 0;
  bool tooLong = false;
};

HexRun readHexRun(Cursor& cursor) {
  HexRun run;
  for (; !cursor.atEnd(); ++run.digits) {
    const unsigned digit = hexDigitValue(cursor.peek());
    if (digit == kNotHexDigit) {
      break;
    }
    if (run.digits == 4) {
      run.tooLong = true;
      break;
    }
    run.value = run.value * 16 + digit;
    cursor.skip(1);
  }
  return run;
}

// The ':' after a group, or "::"; moves the cursor past it. Refuses
// another character, a single ':' that ends the text and a second "::".
std::optional<Refusal> readSeparator(Cursor& cursor, Groups& groups) {
  const Cursor colon = cursor;
  if (!cursor.takeIf(':')) {
    return cursor.refuse(message::kUnexpected);
  }
  if (cursor.atEnd()) {
    return colon.refuse(message::kTrailingColon);
  }
  if (cursor.takeIf(':')) {
    if (groups.gap != kNoGap) {
      return colon.refuse(message::kSecondDoubleColon);
    }
    groups.gap = groups.count;
    groups.gapAt = colon.position();
    groups.beforeGap = groups.bits;
    groups.bits = 0;
  }
  return std::nullopt;
}

// Eight groups, or fewer and "::" for one or more zero groups between.
// `end` stands at the end of the text.
Result<Ipv6> widened(const Groups& groups, const Cursor& end) {
  if (groups.gap == kNoGap && groups.count < 8) {
    return end.refuse(message::kTooFewGroups);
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
// index where this stops at one. It walks a cursor of its own, which no
// other code sees until the end, so that the compiler keeps it in
// registers instead of storing it for every character it reads (a
// character may alias anything).
Result<Ipv6> readGroups(Cursor& whole) {
  Cursor cursor = whole;
  if (cursor.atEnd()) {
    return Refusal{message::kEmpty};
  }
  Groups groups;
  if (cursor.peek() == ':') {
    if (cursor.left() == 1 || cursor.peekAt(1) != ':') {
      return cursor.refuse(message::kLeadingColon);
    }
    groups.gap = 0;
    groups.gapAt = cursor.position();
    cursor.skip(2);
  }
  while (!cursor.atEnd()) {
    const Cursor group = cursor;
    const HexRun run = readHexRun(cursor);
    if (run.tooLong) {
      return cursor.refuse(message::kGroupTooLong);
    }
    if (cursor.peekIs('.')) {
      if (const auto refusal = readDottedTail(group, groups)) {
        return *refusal;
      }
      cursor.skipToEnd();
      break;
    }
    if (run.digits == 0) {
      return cursor.refuse(message::kExpectedGroup);
    }
    if (groups.count == 8) {
      return group.refuse(message::kTooManyGroups);
    }
    groups.add(run.value);
    if (cursor.atEnd()) {
      break;
    }
    if (const auto refusal = readSeparator(cursor, groups)) {
      return *refusal;
    }
  }
  whole.moveTo(cursor);
  return widened(groups, cursor);
}

// Refuses: "" (empty), ":1::" and "1:" (a single colon at either end),
// "12345::" (five digits), "1::2::3" (a second "::"), ":::" and "1:g::"
// (no group where one must stand), "1:2:3:4:5:6:7:8:9" (nine groups),
// "1:2:3:4:5:6:7" (seven and no "::"), "1:2:3:4::5:6:7:8" ("::" for no
// group), "1:2:3:4:5:6:7:1.2.3.4" and "1.2.3.4::" (a dotted quad that is
// not the last 32 bits), "::1.2.3.256" (the quad's own faults) and
// "fe80::1%eth0" (a zone index, named as such wherever it stops the
// reading: after a group, after "::" or after a dotted quad).
Result<Ipv6> readIpv6Naming(Cursor& cursor) {
  const std::size_t end = cursor.end();
  Result<Ipv6> address = readGroups(cursor);
  if (!address) {
    const std::size_t at = address.refusal().position;
    if (at > 0 && at <= end && cursor.at(at) == '%') {
      return Refusal{message::kZoneIndex, at};
    }
  }
  return address;
}

// An IPv6 address in any spelling, and the IPv4 address that `carried`
// finds in it; `notCarrying` refuses one outside the block it looks in.
Result<Ipv4> readCarried(std::string_view text, std::optional<Ipv4> (*carried)(Ipv6),
                         std::string_view notCarrying);

}  // namespace

Result<Ipv6> readIpv6(Cursor& cursor) { return readIpv6Naming(cursor); }

Result<Ipv6> readIpv6(std::string_view text) {
  Cursor cursor(text);
  return readIpv6Naming(cursor);
}

namespace {

Result<Ipv4> readCarried(std::string_view text, std::optional<Ipv4> (*carried)(Ipv6),
                         std::string_view notCarrying) {
  const Result<Ipv6> address = readIpv6(text);
  if (!address) {
    return address.refusal();
  }
  if (const auto ipv4 = carried(address.value())) {
    return *ipv4;
  }
  return Refusal{notCarrying};
}

}  // namespace

Result<Ipv4> readMappedIpv4(std::string_view text) {
  return readCarried(text, mappedIpv4, message::kNotMapped);
}

Result<Ipv4> readSixToFourIpv4(std::string_view text) {
  return readCarried(text, sixToFourIpv4, message::kNot6to4);
}

}  // namespace ipconv
