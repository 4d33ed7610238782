// Anonymizing addresses for logs that may keep only part of them: each
// address keeps its first bits and the rest become zero, 24 of IPv4 and 48
// of IPv6 unless told otherwise.
//
// An IPv6 address that carries an IPv4 address would leak it through a
// plain IPv6 cut (2002:c0a8:101:: keeps all of 192.168.1.1 in its first
// 48 bits), or lose it to a cut that falls inside it. So a carrier keeps
// its own fixed bits, the IPv4 address it carries is cut by the IPv4 rule
// and written back where it stood, and every other bit is zero:
//   ::ffff:10.1.2.3      -> ::ffff:10.1.2.0       (mapped)
//   ::10.1.2.3           -> ::10.1.2.0            (compatible)
//   64:ff9b::10.1.2.3    -> 64:ff9b::10.1.2.0     (NAT64's well-known prefix)
//   2002:c0a8:101:5::1   -> 2002:c0a8:100::       (6to4: subnet and host zero)
//   fe80::5efe:10.1.2.3  -> fe80::5efe:10.1.2.0   (ISATAP: its 64-bit prefix
//                           is cut by the IPv6 rule, or by 6to4's when it is
//                           a 6to4 prefix)
// Local-use NAT64 (64:ff9b:1::/48) may carry the IPv4 address at any of
// RFC 6052's lengths from /48 on, which the address does not tell: it is
// cut by the IPv6 rule alone, to no more than its 48 fixed bits (unless
// all 32 bits of IPv4 are kept), so that none of the IPv4 address
// survives whatever the layout (64:ff9b:1:a01:2:300:: holds 10.1.2.3 at
// /48, and becomes 64:ff9b:1::).
// Teredo (2001::/32) carries two IPv4 addresses: its server's, a public
// relay that can still tell which network a client used, and its
// client's, stored inverted. Both are cut by the IPv4 rule, the client's
// stored inverted again; the flags and the port are zero as stored (so a
// reader that decodes the port sees 65535), since the port a NAT mapped
// tells one client from another behind it. A cut that leaves another
// address in 2001::/32 (2001:db8::1 with 16 bits of IPv6, or an ISATAP
// address's prefix) makes it a Teredo address, which is then cut as one:
// 2001::ff, since the zero bits as they stand would read as the client
// 255.255.255.255.
#ifndef IPCONV_TEXT_ANONYMIZE_H
#define IPCONV_TEXT_ANONYMIZE_H

#include <string>
#include <string_view>

#include "address/address.h"

namespace ipconv {

// How many leading bits of each family survive: 0 to 32, and 0 to 128.
struct KeptBits {
  int ipv4 = 24;
  int ipv6 = 48;
};

Address anonymized(const Address& address, KeptBits kept);

// Whether an address, or any IPv4 address it carries (a Teredo server's
// too), is globally reachable: ::ffff:8.8.8.8 is, though the mapped block
// itself is not.
bool reachesGlobally(const Address& address);

struct AnonymizeOptions {
  KeptBits kept;
  // Leaves unchanged the addresses that do not reach globally.
  bool keepNonGlobal = false;
};

// `text` with every address that AddressFinder finds in it, ports after a
// dot read (ADDRESS.PORT, as tcpdump writes it), anonymized and
// every other byte as it stands. An address is written in its family's
// form: a dotted quad, or RFC 5952's IPv6 text, with a dotted quad for the
// last 32 bits when it was written with one. An address that anonymizing
// leaves as it was keeps its text, whatever its spelling.
void appendAnonymized(std::string& out, std::string_view text, const AnonymizeOptions& options);

}  // namespace ipconv

#endif  // IPCONV_TEXT_ANONYMIZE_H
