#include "convert/address_type.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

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

// Globally reachable is a property the registries give unicast
// destinations; a multicast group's reach depends on its scope, so
// ipconv does not call any multicast block global.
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
    {v4(224, 0, 0, 0, 4), "Multicast", "RFC 5771", kNo},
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
    {v6({0xff00, 0, 0, 0, 0, 0, 0, 0}, 8), "Multicast", "RFC 4291", kNo},
};

// Whether `outer` holds every address of `inner`; both are networks
// (no host bits) of one family.
bool holds(const Prefix& outer, const Prefix& inner) {
  return outer.address.family == inner.address.family && outer.length <= inner.length &&
         (inner.address.bits & ~outer.hostBits()) == outer.address.bits;
}

// Whether the rows longer than `prefix` that lie inside it cover every
// one of its addresses, so that no address of it has a match of
// `prefix`'s length or shorter.
bool coveredByLonger(const Prefix& prefix) {
  std::vector<Range> inside;
  for (const SpecialBlock& row : kRows) {
    if (row.block.length > prefix.length && holds(prefix, row.block)) {
      inside.push_back(rangeOf(row.block));
    }
  }
  std::sort(inside.begin(), inside.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  // The first address not yet covered.
  Uint128 next = prefix.address.bits;
  const Uint128 last = prefix.last().bits;
  for (const Range& range : inside) {
    if (range.first.bits > next) {
      return false;
    }
    if (range.last.bits >= next) {
      if (range.last.bits == last) {
        return true;
      }
      next = range.last.bits + 1;
    }
  }
  return false;
}

// A row answers "global?" with yes only for Reach::kYes. The registry
// does not vouch for its N/A blocks (6to4, Teredo, the deprecated ones),
// so a guard that asks whether an address is global must not be told yes.
bool rowIsGlobal(const SpecialBlock& row) { return row.global == Reach::kYes; }

}  // namespace

const SpecialBlock* const kSpecialBlocks = kRows;
const std::size_t kSpecialBlockCount = std::size(kRows);

AddressType typeOf(const Prefix& prefix) {
  const Prefix network{prefix.network(), prefix.length};

  const SpecialBlock* exact = nullptr;
  const SpecialBlock* holder = nullptr;  // the longest row that holds it all
  bool holdsSmaller = false;
  // Every address of the prefix takes its longest match: either the
  // holder (or Global Unicast) where no smaller row covers it, or a row
  // inside the prefix. Each such row that is the longest match of at
  // least one address must be global for the prefix to be.
  bool global = true;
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
      if (!rowIsGlobal(row) && !coveredByLonger(row.block)) {
        global = false;
      }
    }
  }
  if (holder != nullptr && !rowIsGlobal(*holder) && !coveredByLonger(network)) {
    global = false;
  }

  if (exact != nullptr) {
    return {exact->name, exact->rfc, global};
  }
  if (holdsSmaller) {
    return {"Mixed", "", global};
  }
  if (holder != nullptr) {
    return {holder->name, holder->rfc, global};
  }
  return {"Global Unicast", "", global};
}

AddressType typeOf(const Address& address) { return typeOf(Prefix{address, address.width()}); }

}  // namespace ipconv
