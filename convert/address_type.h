// What an address is: its block in the IANA special-purpose address
// registries, and whether the registry calls that block globally reachable.
//
// The rows are the IPv4 and IPv6 Special-Purpose Address Registries as
// they stood in 2025 (RFC 6890 and its updates through RFC 9637, 9665 and
// 9780), and the two multicast blocks, which IANA keeps in registries of
// their own. Where blocks nest, the longest match holds: 192.0.0.9 is Port
// Control Protocol Anycast, globally reachable, inside the non-global
// 192.0.0.0/24. Every other address is "Global Unicast".
#ifndef IPCONV_CONVERT_ADDRESS_TYPE_H
#define IPCONV_CONVERT_ADDRESS_TYPE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/address.h"

namespace ipconv {

// The registry's Globally Reachable column. N/A is its own value in the
// table; what it answers to "is it global?" is typeOf()'s decision.
enum class Reach : std::uint8_t { kNo, kYes, kNotApplicable };

struct SpecialBlock {
  Prefix block;
  std::string_view name;  // the registry's, "Private-Use"
  std::string_view rfc;   // "RFC 1918"; two joined as "RFC 8190, RFC 919"
  Reach global;
};

// Every row of both registries and the multicast blocks, IPv4's first.
extern const SpecialBlock* const kSpecialBlocks;
extern const std::size_t kSpecialBlockCount;

struct AddressType {
  std::string_view name;  // a row's name, "Global Unicast" or "Mixed"
  std::string_view rfc;   // empty for "Global Unicast" and "Mixed"
  bool global;            // yes only when every address in it is
};

// The type of the block that holds the whole prefix: an address is its
// own full-length prefix. A prefix that is a registry block exactly takes
// that block's name, even where smaller blocks lie inside it; any other
// prefix that holds a smaller block, or parts of two, is "Mixed".
AddressType typeOf(const Prefix& prefix);
AddressType typeOf(const Address& address);

}  // namespace ipconv

#endif  // IPCONV_CONVERT_ADDRESS_TYPE_H
