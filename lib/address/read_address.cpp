// An address of either family: IPv6 when its text holds a ':', else IPv4,
// so that "1.2.3.4::" is refused as the IPv6 text it means to be.
#include <string_view>

#include "address/cursor.h"
#include "address/cursor_reading.h"
#include "address/standard_reading.h"

namespace ipconv {

Result<Address> readAddress(Cursor& cursor) {
  if (cursor.find(':') != cursor.end()) {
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
