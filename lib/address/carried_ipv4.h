// The IPv4 addresses that an IPv6 address carries, found from its value,
// and the IPv4 prefixes that an IPv6 prefix carries.
//
// An address that carries one is a different thing from the address it
// carries: a guard that trusts the IPv6 address's type alone can be led
// past by a private IPv4 address tucked into a NAT64, 6to4 or Teredo one.
// So show names both, and these say which kind of carrier it is.
#ifndef IPCONV_ADDRESS_CARRIED_IPV4_H
#define IPCONV_ADDRESS_CARRIED_IPV4_H

#include <cstdint>
#include <optional>
#include <vector>

#include "address/address.h"

namespace ipconv {

// The carriers' prefixes, as the high bits of an address: the bits above
// the last 32 of NAT64's well-known 64:ff9b::/96, the bits above the last
// 80 of its local-use 64:ff9b:1::/48 (RFC 8215), the first 32 of Teredo's
// 2001::/32 and the first group of 6to4's 2002::/16.
inline constexpr Uint128 kNat64WellKnownHigh96 = Uint128{0x64FF9BU} << 64U;
inline constexpr Uint128 kNat64LocalUseHigh48 = (Uint128{0x64FF9BU} << 16U) | 1U;
inline constexpr Uint128 kTeredoHigh32 = 0x20010000U;
inline constexpr std::uint16_t kSixToFourGroup = 0x2002U;

constexpr bool isNat64WellKnown(Ipv6 address) {
  return (address.bits >> 32U) == kNat64WellKnownHigh96;
}
constexpr bool isNat64LocalUse(Ipv6 address) {
  return (address.bits >> 80U) == kNat64LocalUseHigh48;
}

// The low 32 bits of an IPv4-mapped address (::ffff:0:0/96), and bits 16
// to 47 of a 6to4 address (2002::/16), whatever its subnet and host bits.
constexpr std::optional<Ipv4> mappedIpv4(Ipv6 address) {
  if ((address.bits >> 32U) != 0xFFFFU) {
    return std::nullopt;
  }
  return Ipv4{static_cast<std::uint32_t>(address.bits)};
}
constexpr std::optional<Ipv4> sixToFourIpv4(Ipv6 address) {
  if (address.group(0) != kSixToFourGroup) {
    return std::nullopt;
  }
  return Ipv4{static_cast<std::uint32_t>(address.bits >> 80U)};
}

// The IPv6 addresses that carry an IPv4 address: ::ffff:a.b.c.d, and the
// 6to4 prefix's first address, 2002:aabb:ccdd::.
constexpr Ipv6 mappedIpv6(Ipv4 address) { return Ipv6{(Uint128{0xFFFFU} << 32U) | address.bits}; }
constexpr Ipv6 sixToFourIpv6(Ipv4 address) {
  return Ipv6{(Uint128{kSixToFourGroup} << 112U) | (Uint128{address.bits} << 80U)};
}

enum class Carrier : std::uint8_t { kMapped, kSixToFour, kNat64, kTeredo, kIsatap, kCompatible };

struct CarriedIpv4 {
  Ipv4 address;     // for Teredo, the client's; a network when length < 32
  int length = 32;  // 32 for one address, less for a prefix
  Carrier carrier = Carrier::kMapped;
  Ipv4 teredoServer;             // Teredo only
  std::uint16_t teredoPort = 0;  // Teredo only: the client's UDP port
};

// NAT64 (RFC 6052 and RFC 8215): the last 32 bits of the well-known prefix
// 64:ff9b::/96, and of the local-use 64:ff9b:1::/48, which is taken as a
// /96 within it. Refuses 64:ff9b::1:0:0, which is in neither.
constexpr std::optional<Ipv4> nat64Ipv4(Ipv6 address) {
  if (!isNat64WellKnown(address) && !isNat64LocalUse(address)) {
    return std::nullopt;
  }
  return Ipv4{static_cast<std::uint32_t>(address.bits)};
}

// Teredo (RFC 4380), 2001::/32: the server is bits 32 to 63; the client's
// address (the last 32 bits) and its port (bits 80 to 95) are stored
// inverted, so that NATs that rewrite addresses in payloads leave them be.
constexpr std::optional<CarriedIpv4> teredoIpv4(Ipv6 address) {
  if ((address.bits >> 96U) != kTeredoHigh32) {
    return std::nullopt;
  }
  CarriedIpv4 carried;
  carried.address = Ipv4{~static_cast<std::uint32_t>(address.bits)};
  carried.carrier = Carrier::kTeredo;
  carried.teredoServer = Ipv4{static_cast<std::uint32_t>(address.bits >> 64U)};
  carried.teredoPort = static_cast<std::uint16_t>(~address.group(5));
  return carried;
}

// ISATAP (RFC 5214): any prefix, then the interface identifier 0000:5efe
// or 0200:5efe (the latter with the universal bit set) and the address.
constexpr std::optional<Ipv4> isatapIpv4(Ipv6 address) {
  const std::uint16_t high = address.group(4);
  if ((high != 0x0000U && high != 0x0200U) || address.group(5) != 0x5EFEU) {
    return std::nullopt;
  }
  return Ipv4{static_cast<std::uint32_t>(address.bits)};
}

// IPv4-compatible (::a.b.c.d, RFC 4291, deprecated): the first 96 bits
// zero; :: and ::1 are the unspecified and loopback addresses instead.
constexpr std::optional<Ipv4> compatibleIpv4(Ipv6 address) {
  if ((address.bits >> 32U) != 0 || address.bits <= 1) {
    return std::nullopt;
  }
  return Ipv4{static_cast<std::uint32_t>(address.bits)};
}

// Every IPv4 address or prefix that an IPv6 prefix carries as a whole (an
// address is its own /128), the carrier whose prefix routes the packet
// first and then ISATAP, the one identifier that can stand under another's
// prefix (6to4, NAT64's local-use one, Teredo). See carried_ipv4.cpp for
// when a prefix carries a prefix.
std::vector<CarriedIpv4> allCarriedIpv4(const Prefix& prefix);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_CARRIED_IPV4_H
