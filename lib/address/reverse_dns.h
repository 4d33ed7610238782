// Reverse DNS names: the name under in-addr.arpa or ip6.arpa that stands
// for an address, the zones that cover a prefix, and the way back from a
// name to its address. Names are written without the root's trailing dot,
// as resolvers print them.
#ifndef IPCONV_ADDRESS_REVERSE_DNS_H
#define IPCONV_ADDRESS_REVERSE_DNS_H

#include <string>
#include <string_view>

#include "address/address.h"
#include "address/result.h"

namespace ipconv {

// 1.1.168.192.in-addr.arpa; for IPv6 its 32 nibbles, lowest first, under
// ip6.arpa: 1.0.0.0.(...).8.b.d.0.1.0.0.2.ip6.arpa.
void appendPtrName(std::string& out, const Address& address);

// The zones that cover a prefix, host bits ignored, one space apart in
// address order. On a byte (IPv4) or nibble (IPv6) boundary that is one
// zone: 10.0.0.0/8 is 10.in-addr.arpa, a full-length prefix its address's
// name. Otherwise the zones at the next boundary down: 2001:db8::/31 is
// 8.b.d.0.1.0.0.2.ip6.arpa and 9.b.d.0.1.0.0.2.ip6.arpa.
void appendPtrZones(std::string& out, const Prefix& prefix);

// The address a full reverse name stands for, in any letter case, with
// or without the trailing dot. Anything else is refused, zone names
// (168.192.in-addr.arpa) included.
Result<Address> readPtrName(std::string_view text);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_REVERSE_DNS_H
