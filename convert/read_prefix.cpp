// Prefixes (ADDRESS/LENGTH) and ranges (FIRST-LAST), read with the address
// readers; and show's addresses and prefixes with a zone index, which
// stands between the address and the '/'. A refusal from an inner reader
// is moved to where its part stands in the whole text, so that
// "10.0.0.1-10.0.0.256" is refused at 18, not at 9.
#include <cstddef>
#include <string_view>

#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {
namespace {

// The refusal for a text that lacks its separator: the address's own
// fault if it has one ("1.2.3" names the missing byte), else `missing`
// just past the end.
Refusal withoutSeparator(std::string_view text, std::string_view missing) {
  const Result<Address> address = readAddress(text);
  if (!address) {
    return address.refusal();
  }
  return Refusal{missing, text.size() + 1};
}

// The length after the '/' at `slash` of an address `width` bits wide,
// its refusals placed in the whole text. Refuses "10.0.0.0/" (nothing
// after the '/') besides readPrefixLength's faults.
Result<int> readLengthAfter(std::string_view text, std::size_t slash, int width) {
  const std::string_view lengthText = text.substr(slash + 1);
  if (lengthText.empty()) {
    return Refusal{message::kNoLength, text.size() + 1};
  }
  const Result<int> length = readPrefixLength(lengthText, width);
  if (!length) {
    return placedAt(length.refusal(), slash + 1);
  }
  return length;
}

// Refuses, besides the address's own faults: "1.2.3.4%eth0" (IPv4 has no
// zones), "fe80::1%" and "fe80::1%/64" (no zone), "fe80::1%a b" and a
// control byte or a second '%' in the zone (at that character),
// "fe80::1%eth0/" and "fe80::1%eth0/129" (the length's faults).
Result<ZonedPrefix> readZoned(std::string_view text, std::size_t percent) {
  const std::string_view addressText = text.substr(0, percent);
  if (addressText.find(':') == std::string_view::npos) {
    const Result<Ipv4> ipv4 = readIpv4(addressText);
    if (!ipv4) {
      return ipv4.refusal();
    }
    return Refusal{message::kZoneOnIpv4, percent + 1};
  }
  const Result<Ipv6> address = readIpv6(addressText);
  if (!address) {
    return address.refusal();
  }
  std::size_t end = percent + 1;
  for (; end < text.size() && text[end] != '/'; ++end) {
    const auto c = static_cast<unsigned char>(text[end]);
    if (c <= ' ' || c >= 0x7F || c == '%') {
      return Refusal{message::kUnexpected, end + 1};
    }
  }
  if (end == percent + 1) {
    return Refusal{message::kNoZone, percent + 2};
  }
  ZonedPrefix zoned{Prefix{address.value(), 128}, false,
                    text.substr(percent + 1, end - percent - 1)};
  if (end == text.size()) {
    return zoned;
  }
  const Result<int> length = readLengthAfter(text, end, 128);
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
Result<int> readPrefixLength(std::string_view text, int width) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  if (text[0] == '+' || text[0] == '-') {
    return Refusal{message::kLengthSign, 1};
  }
  // Past `width` the value stops growing, so that no run of digits can
  // overflow it, and a bad character further on is still named.
  int value = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') {
      return Refusal{message::kNotDecimalDigit, at + 1};
    }
    if (value <= width) {
      value = value * 10 + (c - '0');
    }
  }
  if (text[0] == '0' && text.size() > 1) {
    return Refusal{message::kLengthLeadingZero, 1};
  }
  if (value > width) {
    return Refusal{width == 32 ? message::kLengthAbove32 : message::kLengthAbove128, 1};
  }
  return value;
}

// Refuses, besides the faults of either part: "10.0.0.0" (no length),
// "/24" (no address), "10.0.0.0/" (no length after the '/') and a length
// too long for the address's family ("10.0.0.0/33").
Result<Prefix> readPrefix(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    return withoutSeparator(text, message::kNoSlash);
  }
  if (slash == 0) {
    return Refusal{message::kNoAddressBeforeSlash, 1};
  }
  const Result<Address> address = readAddress(text.substr(0, slash));
  if (!address) {
    return address.refusal();
  }
  const Result<int> length = readLengthAfter(text, slash, address.value().width());
  if (!length) {
    return length.refusal();
  }
  return Prefix{address.value(), length.value()};
}

Result<Prefix> readAddressOrPrefix(std::string_view text) {
  if (text.find('/') != std::string_view::npos) {
    return readPrefix(text);
  }
  const Result<Address> address = readAddress(text);
  if (!address) {
    return address.refusal();
  }
  return Prefix{address.value(), address.value().width()};
}

// Refuses, besides the faults of either address: "10.0.0.1" (no last
// address), "-10.0.0.1" and "10.0.0.1-" (an address missing),
// "10.0.0.1-::1" (two families) and "10.0.0.9-10.0.0.1" (backwards); the
// last two at the last address. No blanks around the '-'.
Result<Range> readRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    return withoutSeparator(text, message::kNoDash);
  }
  if (dash == 0) {
    return Refusal{message::kNoAddressBeforeDash, 1};
  }
  const Result<Address> first = readAddress(text.substr(0, dash));
  if (!first) {
    return first.refusal();
  }
  const std::string_view lastText = text.substr(dash + 1);
  if (lastText.empty()) {
    return Refusal{message::kNoAddressAfterDash, text.size() + 1};
  }
  const Result<Address> last = readAddress(lastText);
  if (!last) {
    return placedAt(last.refusal(), dash + 1);
  }
  if (last.value().family != first.value().family) {
    return Refusal{message::kLastOtherFamily, dash + 2};
  }
  if (last.value().bits < first.value().bits) {
    return Refusal{message::kLastBelowFirst, dash + 2};
  }
  return Range{first.value(), last.value()};
}

// The first '/' or '-' decides; a text that holds both is read as what
// the first one makes it, and refused at the other. A plain loop finds it:
// find_first_of searches the set of two for every character.
Result<Range> readAddressRange(std::string_view text) {
  std::size_t separator = 0;
  while (separator < text.size() && text[separator] != '/' && text[separator] != '-') {
    ++separator;
  }
  if (separator == text.size()) {
    const Result<Address> address = readAddress(text);
    if (!address) {
      return address.refusal();
    }
    return Range{address.value(), address.value()};
  }
  if (text[separator] == '-') {
    return readRange(text);
  }
  const Result<Prefix> prefix = readPrefix(text);
  if (!prefix) {
    return prefix.refusal();
  }
  return rangeOf(prefix.value());
}

Result<ZonedPrefix> readZonedPrefix(std::string_view text) {
  const std::size_t percent = text.find('%');
  if (percent != std::string_view::npos) {
    return readZoned(text, percent);
  }
  const Result<Prefix> prefix = readAddressOrPrefix(text);
  if (!prefix) {
    return prefix.refusal();
  }
  return ZonedPrefix{prefix.value(), text.find('/') != std::string_view::npos, {}};
}

}  // namespace ipconv
