// Addresses and prefixes with a zone index, as show takes them. The zone
// stands between the address and the '/', so the parts are read where
// they stand and every refusal keeps its place in the whole text.
#include <cstddef>
#include <string_view>

#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {
namespace {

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
  const std::string_view lengthText = text.substr(end + 1);
  if (lengthText.empty()) {
    return Refusal{message::kNoLength, text.size() + 1};
  }
  const Result<int> length = readPrefixLength(lengthText, 128);
  if (!length) {
    return placedAt(length.refusal(), end + 1);
  }
  zoned.prefix.length = length.value();
  zoned.hasLength = true;
  return zoned;
}

}  // namespace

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
