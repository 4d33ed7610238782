// An address of either family: IPv6 when its text holds a ':', else IPv4,
// so that "1.2.3.4::" is refused as the IPv6 text it means to be; but
// "1.2.3.4:80" as a dotted quad with a port after it.
#include <cstddef>
#include <string_view>

#include "address/cursor.h"
#include "address/cursor_reading.h"
#include "address/standard_reading.h"

namespace ipconv {

Result<Address> readAddress(Cursor& cursor) {
  const std::size_t colon = cursor.find(':');
  // A dotted quad and a port (10.0.0.1:80) is an IPv4 address and what
  // follows it, which the IPv4 reading names; no IPv6 text has a '.'
  // before its first ':'.
  Cursor atColon = cursor;
  atColon.skip(colon - cursor.offset());
  const bool ipv4AndPort =
      colon != cursor.end() && atPort(atColon) && cursor.upTo(colon).find('.') != colon;
  if (colon != cursor.end() && !ipv4AndPort) {
    const Result<Ipv6> address = readIpv6(cursor);
    if (!address) {
      return address.refusal();
    }
    return Address(address.value());
  }
  const Result<Ipv4> address = readIpv4(cursor);
  if (!address) {
    return address.refusal();
  }
  return Address(address.value());
}

Result<Address> readAddress(std::string_view text) {
  Cursor cursor(text);
  return readAddress(cursor);
}

}  // namespace ipconv
