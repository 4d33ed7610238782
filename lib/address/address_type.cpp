#include "address/address_type.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace ipconv {
namespace {

constexpr Prefix v4(unsigned a, unsigned b, unsigned c, unsigned d, int length) {
  return {Ipv4{(a << 24U) | (b << 16U) | (c << 8U) | d}, length};
}

constexpr Prefix v6(const Ipv6Groups& groups, int length) {
  return {Ipv6::fromGroups(groups), length};
}

constexpr Reach kNo = Reach::kNo;
constexpr Reach kYes = Reach::kYes;
constexpr Reach kNA = Reach::kNotApplicable;
constexpr Reach kByScope = Reach::kByScope;

// The special-purpose rows, IPv4's multicast blocks where they fall in
// address order, and the IPv6 address space outside the special rows.
constexpr SpecialBlock kRows[] = {
    {v4(0, 0, 0, 0, 8), "This network", "RFC 791", kNo},
    {v4(0, 0, 0, 0, 32), "This host on this network", "RFC 1122", kNo},
    {v4(10, 0, 0, 0, 8), "Private-Use", "RFC 1918", kNo},
    {v4(100, 64, 0, 0, 10), "Shared Address Space", "RFC 6598", kNo},
    {v4(127, 0, 0, 0, 8), "Loopback", "RFC 1122", kNo},
    {v4(169, 254, 0, 0, 16), "Link Local", "RFC 3927", kNo},
    {v4(172, 16, 0, 0, 12), "Private-Use", "RFC 1918", kNo},
    {v4(192, 0, 0, 0, 24), "IETF Protocol Assignments", "RFC 6890", kNo},
    {v4(192, 0, 0, 0, 29), "IPv4 Service Continuity Prefix", "RFC 7335", kNo},
    {v4(192, 0, 0, 8, 32), "IPv4 dummy address", "RFC 7600", kNo},
    {v4(192, 0, 0, 9, 32), "Port Control Protocol Anycast", "RFC 7723", kYes},
    {v4(192, 0, 0, 10, 32), "Traversal Using Relays around NAT Anycast", "RFC 8155", kYes},
    {v4(192, 0, 0, 170, 32), "NAT64/DNS64 Discovery", "RFC 8880", kNo},
    {v4(192, 0, 0, 171, 32), "NAT64/DNS64 Discovery", "RFC 8880", kNo},
    {v4(192, 0, 2, 0, 24), "Documentation (TEST-NET-1)", "RFC 5737", kNo},
    {v4(192, 31, 196, 0, 24), "AS112-v4", "RFC 7535", kYes},
    {v4(192, 52, 193, 0, 24), "AMT", "RFC 7450", kYes},
    {v4(192, 88, 99, 0, 24), "Deprecated (6to4 Relay Anycast)", "RFC 7526", kNA},
    {v4(192, 88, 99, 2, 32), "6a44-relay anycast address", "RFC 6751", kNo},
    {v4(192, 168, 0, 0, 16), "Private-Use", "RFC 1918", kNo},
    {v4(192, 175, 48, 0, 24), "Direct Delegation AS112 Service", "RFC 7534", kYes},
    {v4(198, 18, 0, 0, 15), "Benchmarking", "RFC 2544", kNo},
    {v4(198, 51, 100, 0, 24), "Documentation (TEST-NET-2)", "RFC 5737", kNo},
    {v4(203, 0, 113, 0, 24), "Documentation (TEST-NET-3)", "RFC 5737", kNo},
    {v4(224, 0, 0, 0, 4), "Multicast", "RFC 5771", kYes},
    {v4(224, 0, 0, 0, 24), "Local Network Control Block", "RFC 5771", kNo},
    {v4(224, 0, 1, 0, 24), "Internetwork Control Block", "RFC 5771", kYes},
    {v4(232, 0, 0, 0, 8), "Source-Specific Multicast Block", "RFC 4607", kYes},
    {v4(233, 0, 0, 0, 8), "GLOP Block", "RFC 3180", kYes},
    {v4(233, 252, 0, 0, 24), "MCAST-TEST-NET (Documentation)", "RFC 6676", kNo},
    {v4(234, 0, 0, 0, 8), "Unicast-Prefix-based IPv4 Multicast", "RFC 6034", kYes},
    {v4(239, 0, 0, 0, 8), "Administratively Scoped Block", "RFC 2365", kNo},
    {v4(240, 0, 0, 0, 4), "Reserved", "RFC 1112", kNo},
    {v4(255, 255, 255, 255, 32), "Limited Broadcast", "RFC 8190, RFC 919", kNo},

    {v6({0, 0, 0, 0, 0, 0, 0, 1}, 128), "Loopback Address", "RFC 4291", kNo},
    {v6({0, 0, 0, 0, 0, 0, 0, 0}, 128), "Unspecified Address", "RFC 4291", kNo},
    {v6({0, 0, 0, 0, 0, 0xffff, 0, 0}, 96), "IPv4-mapped Address", "RFC 4291", kNo},
    {v6({0x64, 0xff9b, 0, 0, 0, 0, 0, 0}, 96), "IPv4-IPv6 Translat.", "RFC 6052", kYes},
    {v6({0x64, 0xff9b, 1, 0, 0, 0, 0, 0}, 48), "IPv4-IPv6 Translat.", "RFC 8215", kNo},
    {v6({0x100, 0, 0, 0, 0, 0, 0, 0}, 64), "Discard-Only Address Block", "RFC 6666", kNo},
    {v6({0x100, 0, 0, 1, 0, 0, 0, 0}, 64), "Dummy IPv6 Prefix", "RFC 9780", kNo},
    {v6({0x2001, 0, 0, 0, 0, 0, 0, 0}, 23), "IETF Protocol Assignments", "RFC 2928", kNo},
    {v6({0x2001, 0, 0, 0, 0, 0, 0, 0}, 32), "TEREDO", "RFC 4380, RFC 8190", kNA},
    {v6({0x2001, 1, 0, 0, 0, 0, 0, 1}, 128), "Port Control Protocol Anycast", "RFC 7723", kYes},
    {v6({0x2001, 1, 0, 0, 0, 0, 0, 2}, 128), "Traversal Using Relays around NAT Anycast",
     "RFC 8155", kYes},
    {v6({0x2001, 1, 0, 0, 0, 0, 0, 3}, 128), "DNS-SD Service Registration Protocol Anycast",
     "RFC 9665", kYes},
    {v6({0x2001, 2, 0, 0, 0, 0, 0, 0}, 48), "Benchmarking", "RFC 5180", kNo},
    {v6({0x2001, 3, 0, 0, 0, 0, 0, 0}, 32), "AMT", "RFC 7450", kYes},
    {v6({0x2001, 4, 0x112, 0, 0, 0, 0, 0}, 48), "AS112-v6", "RFC 7535", kYes},
    {v6({0x2001, 0x10, 0, 0, 0, 0, 0, 0}, 28), "Deprecated (previously ORCHID)", "RFC 4843", kNA},
    {v6({0x2001, 0x20, 0, 0, 0, 0, 0, 0}, 28), "ORCHIDv2", "RFC 7343", kYes},
    {v6({0x2001, 0x30, 0, 0, 0, 0, 0, 0}, 28), "Drone Remote ID Protocol Entity Tags (DETs) Prefix",
     "RFC 9374", kYes},
    {v6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0}, 32), "Documentation", "RFC 3849", kNo},
    {v6({0x2002, 0, 0, 0, 0, 0, 0, 0}, 16), "6to4", "RFC 3056", kNA},
    {v6({0x2620, 0x4f, 0x8000, 0, 0, 0, 0, 0}, 48), "Direct Delegation AS112 Service", "RFC 7534",
     kYes},
    {v6({0x3fff, 0, 0, 0, 0, 0, 0, 0}, 20), "Documentation", "RFC 9637", kNo},
    {v6({0x5f00, 0, 0, 0, 0, 0, 0, 0}, 16), "Segment Routing (SRv6) SIDs", "RFC 9602", kNo},
    {v6({0xfc00, 0, 0, 0, 0, 0, 0, 0}, 7), "Unique-Local", "RFC 4193, RFC 8190", kNo},
    {v6({0xfe80, 0, 0, 0, 0, 0, 0, 0}, 10), "Link-Local Unicast", "RFC 4291", kNo},

    // The top-level allocations of the IPv6 Address Space registry, which
    // decide where no row above does; fc00::/7 and fe80::/10 are rows above.
    {v6({0x2000, 0, 0, 0, 0, 0, 0, 0}, 3), "Global Unicast", "RFC 4291", kYes},
    {v6({0xfec0, 0, 0, 0, 0, 0, 0, 0}, 10), "Reserved by IETF (deprecated site-local)", "RFC 3879",
     kNo},
    {v6({0xff00, 0, 0, 0, 0, 0, 0, 0}, 8), "Multicast", "RFC 4291", kByScope},
};

// Whether `outer` holds every address of `inner`; both are networks
// (no host bits) of one family.
bool holds(const Prefix& outer, const Prefix& inner) {
  return outer.address.family == inner.address.family && outer.length <= inner.length &&
         (inner.address.bits & ~outer.hostBits()) == outer.address.bits;
}

constexpr Prefix kNat64WellKnown = v6({0x64, 0xff9b, 0, 0, 0, 0, 0, 0}, 96);

bool allGlobal(const Prefix& network);

// Whether every address of a network that no smaller row reaches into is
// global, its longest match being `row`. A row answers yes only for
// Reach::kYes: the registry does not vouch for its N/A blocks (6to4,
// Teredo, the deprecated ones), so a guard that asks whether an address is
// global must not be told yes. Two rows take more than their column:
// RFC 6052 (section 3.1) forbids the well-known NAT64 prefix to carry a
// non-global IPv4 address, so one of its addresses is global only where
// the address it carries is; and an IPv6 multicast address is global only
// in the global scope (e), which a prefix must fix to be global.
bool rowIsGlobal(const SpecialBlock& row, const Prefix& network) {
  switch (row.global) {
    case Reach::kYes:
      if (row.block == kNat64WellKnown) {
        return allGlobal(Prefix{Ipv4{static_cast<std::uint32_t>(network.address.bits)},
                                network.length - kNat64WellKnown.length});
      }
      return true;
    case Reach::kByScope:
      return network.length >= 16 && ((network.address.bits >> 112U) & 0xFU) == 0xEU;
    case Reach::kNo:
    case Reach::kNotApplicable:
      break;
  }
  return false;
}

// Whether every address of the network is global: where a smaller row
// lies inside, each half is judged apart, down to pieces that one row (or
// none) holds whole. The halves without a row inside end the descent at
// once, so it goes no deeper than the rows' own lengths.
bool allGlobal(const Prefix& network) {
  const SpecialBlock* holder = nullptr;  // the longest row that holds it all
  for (const SpecialBlock& row : kRows) {
    if (holds(row.block, network)) {
      if (holder == nullptr || row.block.length > holder->block.length) {
        holder = &row;
      }
    } else if (holds(network, row.block)) {
      const Address& first = network.address;
      const Uint128 half = Uint128{1} << static_cast<unsigned>(first.width() - network.length - 1);
      const int length = network.length + 1;
      return allGlobal(Prefix{first, length}) &&
             allGlobal(Prefix{Address{first.family, first.bits | half}, length});
    }
  }
  if (holder == nullptr) {
    // IPv4 outside every row is global unicast; IPv6 outside is reserved.
    return network.address.is4();
  }
  return rowIsGlobal(*holder, network);
}

}  // namespace

const SpecialBlock* const kSpecialBlocks = kRows;
const std::size_t kSpecialBlockCount = std::size(kRows);

AddressType typeOf(const Prefix& prefix) {
  const Prefix network{prefix.network(), prefix.length};

  const SpecialBlock* exact = nullptr;
  const SpecialBlock* holder = nullptr;  // the longest row that holds it all
  bool holdsSmaller = false;
  for (const SpecialBlock& row : kRows) {
    if (holds(row.block, network)) {
      if (row.block.length == network.length) {
        exact = &row;
      }
      if (holder == nullptr || row.block.length > holder->block.length) {
        holder = &row;
      }
    } else if (holds(network, row.block)) {
      holdsSmaller = true;
    }
  }
  const bool global = allGlobal(network);

  if (exact != nullptr) {
    return {exact->name, exact->rfc, global};
  }
  if (holdsSmaller) {
    return {"Mixed", "", global};
  }
  if (holder != nullptr) {
    return {holder->name, holder->rfc, global};
  }
  if (network.address.is4()) {
    return {"Global Unicast", "", global};
  }
  return {"Reserved by IETF", "RFC 4291", global};
}

bool isMulticast(const Prefix& prefix) {
  const Uint128 bits = prefix.address.bits;
  if (prefix.address.is4()) {
    return prefix.length >= 4 && (bits >> 28U) == 0xEU;
  }
  return prefix.length >= 8 && (bits >> 120U) == 0xFFU;
}

namespace {

// IPv4's multicast scopes, narrowest first.
struct Ipv4Scope {
  std::uint32_t network;
  int length;
  std::string_view name;
};
constexpr Ipv4Scope kIpv4Scopes[] = {
    {0xE0000000U, 24, "link-local"},
    {0xEFFF0000U, 16, "local"},
    {0xEFC00000U, 14, "organization-local"},
    {0xEF000000U, 8, "administratively scoped"},
};

// Whether the IPv4 block a/aLength holds every address of b/bLength.
constexpr bool blockHolds(std::uint32_t a, int aLength, std::uint32_t b, int bLength) {
  return aLength <= bLength &&
         (aLength == 0 || (a ^ b) >> static_cast<unsigned>(32 - aLength) == 0);
}

// The narrowest scope that holds the whole prefix; the local and
// organization-local scopes lie inside the administrative block, so a
// prefix that holds one of them and more is still administratively
// scoped. One that holds the link-local block and more spans two scopes.
std::optional<std::string_view> ipv4MulticastScope(const Prefix& prefix) {
  const auto network = static_cast<std::uint32_t>(prefix.network().bits);
  for (const Ipv4Scope& scope : kIpv4Scopes) {
    if (blockHolds(scope.network, scope.length, network, prefix.length)) {
      return scope.name;
    }
  }
  for (const Ipv4Scope& scope : kIpv4Scopes) {
    if (blockHolds(network, prefix.length, scope.network, scope.length)) {
      return std::nullopt;
    }
  }
  return "global";
}

}  // namespace

std::optional<std::string_view> multicastScope(const Prefix& prefix) {
  if (!isMulticast(prefix)) {
    return std::nullopt;
  }
  if (prefix.address.is4()) {
    return ipv4MulticastScope(prefix);
  }
  static constexpr std::string_view kScopes[] = {
      "reserved",           "interface-local", "link-local", "realm-local",
      "admin-local",        "site-local",      "unassigned", "unassigned",
      "organization-local", "unassigned",      "unassigned", "unassigned",
      "unassigned",         "unassigned",      "global",     "reserved",
  };
  if (prefix.length < 16) {
    return std::nullopt;
  }
  return kScopes[static_cast<std::size_t>((prefix.address.bits >> 112U) & 0xFU)];
}

AddressType typeOf(const Address& address) { return typeOf(Prefix{address, address.width()}); }

}  // namespace ipconv
