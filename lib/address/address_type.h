// What an address is: its block in the IANA special-purpose address
// registries, and whether the registry calls that block globally reachable.
//
// The rows are the IPv4 and IPv6 Special-Purpose Address Registries as
// they stood in 2025 (RFC 6890 and its updates through RFC 9637, 9665 and
// 9780), IANA's IPv4 multicast blocks, and the top-level allocations of
// the IPv6 Address Space registry (2000::/3 Global Unicast, fec0::/10
// deprecated site-local, ff00::/8 Multicast). Where blocks nest, the
// longest match holds: 192.0.0.9 is Port Control Protocol Anycast,
// globally reachable, inside the non-global 192.0.0.0/24. Every other
// IPv4 address is "Global Unicast"; every other IPv6 address is "Reserved
// by IETF" (RFC 4291).
#ifndef IPCONV_ADDRESS_ADDRESS_TYPE_H
#define IPCONV_ADDRESS_ADDRESS_TYPE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "address/address.h"

namespace ipconv {

// The registry's Globally Reachable column. N/A is its own value in the
// table; what it answers to "is it global?" is typeOf()'s decision.
// kByScope is IPv6 multicast's, global only in the global scope.
enum class Reach : std::uint8_t { kNo, kYes, kNotApplicable, kByScope };

struct SpecialBlock {
  Prefix block;
  std::string_view name;  // the registry's, "Private-Use"
  std::string_view rfc;   // "RFC 1918"; two joined as "RFC 8190, RFC 919"
  Reach global;
};

// Every row, IPv4's first. Only the tests read the table, to hold it to
// the registries' text; the program asks typeOf().
extern const SpecialBlock* const kSpecialBlocks;
extern const std::size_t kSpecialBlockCount;

struct AddressType {
  std::string_view name;  // a row's name, "Global Unicast", "Reserved by IETF" or "Mixed"
  std::string_view rfc;   // empty for IPv4's "Global Unicast" and for "Mixed"
  bool global;            // yes only when every address in it is
};

// The type of the block that holds the whole prefix: an address is its
// own full-length prefix. A prefix that is a registry block exactly takes
// that block's name, even where smaller blocks lie inside it; any other
// prefix that holds a smaller block, or parts of two, is "Mixed".
// An address of the well-known NAT64 prefix 64:ff9b::/96 is global only
// when the IPv4 address it carries is (RFC 6052, section 3.1), and an IPv6
// multicast address only in the global scope.
AddressType typeOf(const Prefix& prefix);
AddressType typeOf(const Address& address);

// Whether every address of the prefix is multicast (224.0.0.0/4,
// ff00::/8).
bool isMulticast(const Prefix& prefix);

// The scope of a multicast address or prefix. IPv6's (ff00::/8) is its
// fourth hex digit, by RFC 7346's names: "interface-local", "link-local",
// "realm-local", "admin-local", "site-local", "organization-local",
// "global", and "reserved" (0 and f) or "unassigned". IPv4's is its block:
// 224.0.0.0/24 "link-local" (RFC 5771, never forwarded); in 239.0.0.0/8,
// "administratively scoped" (RFC 2365), of which 239.255.0.0/16 is the
// "local" scope and 239.192.0.0/14 the "organization-local" one; every
// other multicast address "global". None for a prefix that spans two
// scopes, and for every address that is not multicast.
std::optional<std::string_view> multicastScope(const Prefix& prefix);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_ADDRESS_TYPE_H
