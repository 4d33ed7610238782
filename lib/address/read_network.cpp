// Networks as text: prefixes (ADDRESS/LENGTH), ranges (FIRST-LAST) and
// IPv4 netmasks, read with the address readers; and show's addresses and
// prefixes with a zone index, which stands between the address and the
// '/'. One cursor walks the whole text, so that a refusal of a part names
// its place in the whole: "10.0.0.1-10.0.0.256" is refused at 18, not 9.
#include <cstddef>
#include <string_view>

#include "address/cursor.h"
#include "address/cursor_reading.h"
#include "address/messages.h"
#include "address/network.h"
#include "address/standard_reading.h"

namespace ipconv {
namespace {

// The prefix whose '/' stands at `slash`, or its end when the text has no
// '/'. Refuses, besides the faults of either part: "10.0.0.0" (no
// length), "/24" (no address), "10.0.0.0/" (no length after the '/') and
// a length too long for the address's family ("10.0.0.0/33"). A text
// without a '/' has the address's own fault if it has one ("1.2.3" names
// the missing byte).
Result<Prefix> readPrefixTo(Cursor& cursor, std::size_t slash) {
  if (cursor.peekIs('/')) {
    return cursor.refuse(message::kNoAddressBeforeSlash);
  }
  Cursor part = cursor.upTo(slash);
  const Result<Address> address = readAddress(part);
  if (!address) {
    return address.refusal();
  }
  cursor.moveTo(part);
  if (!cursor.takeIf('/')) {
    return cursor.refuse(message::kNoSlash);
  }
  if (cursor.atEnd()) {
    return cursor.refuse(message::kNoLength);
  }
  const Result<int> length = readPrefixLength(cursor, address.value().width());
  if (!length) {
    return length.refusal();
  }
  return Prefix{address.value(), length.value()};
}

// The range whose '-' stands at `dash`, or its end when the text has no
// '-'. Refuses, besides the faults of either address: "10.0.0.1" (no last
// address), "-10.0.0.1" and "10.0.0.1-" (an address missing),
// "10.0.0.1-::1" (two families) and "10.0.0.9-10.0.0.1" (backwards); the
// last two at the last address. No blanks around the '-'.
Result<Range> readRangeTo(Cursor& cursor, std::size_t dash) {
  if (cursor.peekIs('-')) {
    return cursor.refuse(message::kNoAddressBeforeDash);
  }
  Cursor part = cursor.upTo(dash);
  const Result<Address> first = readAddress(part);
  if (!first) {
    return first.refusal();
  }
  cursor.moveTo(part);
  if (!cursor.takeIf('-')) {
    return cursor.refuse(message::kNoDash);
  }
  if (cursor.atEnd()) {
    return cursor.refuse(message::kNoAddressAfterDash);
  }
  const Cursor lastStart = cursor;
  const Result<Address> last = readAddress(cursor);
  if (!last) {
    return last.refusal();
  }
  if (last.value().family != first.value().family) {
    return lastStart.refuse(message::kLastOtherFamily);
  }
  if (last.value().bits < first.value().bits) {
    return lastStart.refuse(message::kLastBelowFirst);
  }
  return Range{first.value(), last.value()};
}

// The zone after the '%' the cursor stands on, and the length after it if
// a '/' follows. Refuses "fe80::1%" and "fe80::1%/64" (no zone), a blank,
// a control byte or a second '%' in the zone (at that character), and
// "fe80::1%eth0/" and "fe80::1%eth0/129" (the length's faults).
Result<ZonedPrefix> readZone(Cursor& cursor, Ipv6 address) {
  cursor.skip(1);
  const Cursor zoneStart = cursor;
  for (; !cursor.atEnd() && cursor.peek() != '/'; cursor.skip(1)) {
    const auto c = static_cast<unsigned char>(cursor.peek());
    if (c <= ' ' || c >= 0x7F || c == '%') {
      return cursor.refuse(message::kUnexpected);
    }
  }
  ZonedPrefix zoned{Prefix{address, 128}, false, cursor.since(zoneStart)};
  if (zoned.zone.empty()) {
    return cursor.refuse(message::kNoZone);
  }
  if (!cursor.takeIf('/')) {
    return zoned;
  }
  if (cursor.atEnd()) {
    return cursor.refuse(message::kNoLength);
  }
  const Result<int> length = readPrefixLength(cursor, 128);
  if (!length) {
    return length.refusal();
  }
  zoned.prefix.length = length.value();
  zoned.hasLength = true;
  return zoned;
}

}  // namespace

// Refuses: "" (empty), "+24" and "-1" (a sign), "024" and "00" (a leading
// zero), "2 4", "24 " and "0x18" (a character that is no digit, at its
// place), and a length above `width`, however many digits it has.
Result<int> readPrefixLength(Cursor& cursor, int width) {
  if (cursor.atEnd()) {
    return Refusal{message::kEmpty};
  }
  const Cursor start = cursor;
  if (cursor.peek() == '+' || cursor.peek() == '-') {
    return cursor.refuse(message::kLengthSign);
  }
  // Past `width` the value stops growing, so that no run of digits can
  // overflow it, and a bad character further on is still named.
  int value = 0;
  for (; !cursor.atEnd(); cursor.skip(1)) {
    const char c = cursor.peek();
    if (c < '0' || c > '9') {
      return cursor.refuse(message::kNotDecimalDigit);
    }
    if (value <= width) {
      value = value * 10 + (c - '0');
    }
  }
  if (start.peek() == '0' && start.left() > 1) {
    return start.refuse(message::kLengthLeadingZero);
  }
  if (value > width) {
    return start.refuse(width == 32 ? message::kLengthAbove32 : message::kLengthAbove128);
  }
  return value;
}

Result<int> readPrefixLength(std::string_view text, int width) {
  Cursor cursor(text);
  return readPrefixLength(cursor, width);
}

Result<int> readSlashedLength(std::string_view text, int width) {
  Cursor cursor(text);
  if (!cursor.atEnd() && cursor.peek() == '/') {
    cursor.skip(1);
  }
  return readPrefixLength(cursor, width);
}

Result<Prefix> readPrefix(std::string_view text) {
  Cursor cursor(text);
  return readPrefixTo(cursor, cursor.find('/'));
}

Result<Prefix> readAddressOrPrefix(std::string_view text) {
  Cursor cursor(text);
  const std::size_t slash = cursor.find('/');
  if (slash != cursor.end()) {
    return readPrefixTo(cursor, slash);
  }
  const Result<Address> address = readAddress(cursor);
  if (!address) {
    return address.refusal();
  }
  return Prefix{address.value(), address.value().width()};
}

Result<Range> readRange(std::string_view text) {
  Cursor cursor(text);
  return readRangeTo(cursor, cursor.find('-'));
}

// The first '/' or '-' decides; a text that holds both is read as what
// the first one makes it, and refused at the other. A plain loop finds it:
// find_first_of searches the set of two for every character.
Result<Range> readAddressRange(std::string_view text) {
  std::size_t separator = 0;
  while (separator < text.size() && text[separator] != '/' && text[separator] != '-') {
    ++separator;
  }
  Cursor cursor(text);
  if (separator == text.size()) {
    const Result<Address> address = readAddress(cursor);
    if (!address) {
      return address.refusal();
    }
    return Range{address.value(), address.value()};
  }
  if (text[separator] == '-') {
    return readRangeTo(cursor, separator);
  }
  const Result<Prefix> prefix = readPrefixTo(cursor, separator);
  if (!prefix) {
    return prefix.refusal();
  }
  return rangeOf(prefix.value());
}

// Refuses, besides what readIpv4 refuses, a mask whose ones have a gap,
// at the byte that holds the first one after the gap: "255.0.255.0" at 7;
// and a text that reads as IPv6 ("ffff:ff00::"), as a whole. Any other
// text with a ':' is no netmask of either family, and is refused where
// it goes wrong as a dotted quad ("255.255.255.0:" at 14).
Result<int> readNetmask(std::string_view text) {
  const Result<Ipv4> mask = readIpv4(text);
  if (!mask) {
    if (text.find(':') != std::string_view::npos && readIpv6(text).ok()) {
      return Refusal{message::kIpv6Netmask};
    }
    return mask.refusal();
  }
  if (const auto length = maskLength(mask.value().bits, 32)) {
    return *length;
  }
  // The byte that holds the stray bit is after as many dots.
  Cursor cursor(text);
  for (int dots = strayMaskBit(mask.value().bits, 32) / 8; dots > 0;) {
    dots -= cursor.take() == '.' ? 1 : 0;
  }
  return cursor.refuse(message::kNotContiguous);
}

// One walk from left to right: up to the first '%' the address, then the
// zone up to a '/', then the length. The address's end and family are
// found first, in a scan that stops at the first '%'; a '/' before any
// '%' makes a prefix.
Result<ZonedPrefix> readZonedPrefix(std::string_view text) {
  Cursor cursor(text);
  std::size_t slash = text.size();
  std::size_t percent = 0;
  for (; percent < text.size() && text[percent] != '%'; ++percent) {
    if (text[percent] == '/' && slash == text.size()) {
      slash = percent;
    }
  }
  if (percent == text.size()) {
    if (slash == text.size()) {
      const Result<Address> address = readAddress(cursor);
      if (!address) {
        return address.refusal();
      }
      return ZonedPrefix{Prefix{address.value(), address.value().width()}, false, {}};
    }
    const Result<Prefix> prefix = readPrefixTo(cursor, slash);
    if (!prefix) {
      return prefix.refusal();
    }
    return ZonedPrefix{prefix.value(), true, {}};
  }
  Cursor part = cursor.upTo(percent);
  const Result<Address> address = readAddress(part);
  if (!address) {
    return address.refusal();
  }
  cursor.moveTo(part);
  if (address.value().family != Family::kIpv6) {
    return cursor.refuse(message::kZoneOnIpv4);
  }
  return readZone(cursor, Ipv6{address.value().bits});
}

}  // namespace ipconv
