// Cutting a network up: its subnets of one length, a plan of subnets sized
// for host counts, every address it holds, and the prefixes beside and
// above it.
//
// Both the subnets and the addresses can be far too many to hold (::/0 has
// 2^64 subnets of length 64), so they are streamed: a callback that
// returns false stops the walk, and the lines writer fills a buffer that
// the caller flushes.
#ifndef IPCONV_SETS_SUBNETS_H
#define IPCONV_SETS_SUBNETS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/result.h"
#include "address/uint128.h"
#include "sets/address_count.h"

namespace ipconv {

namespace message {
inline constexpr std::string_view kSubnetShorter = "shorter than the prefix's own length";
inline constexpr std::string_view kPartsNotPowerOfTwo = "the number of parts is not a power of two";
inline constexpr std::string_view kTooManyParts = "more parts than the prefix has addresses";
inline constexpr std::string_view kNoHostCount = "no host count between ','";
inline constexpr std::string_view kZeroHosts = "a host count of 0";
}  // namespace message

// ---- Subnets of one length.

// The length of the subnets, as written after the prefix (26 or /26),
// read against the prefix: no shorter than its own, no longer than its
// family's width.
Result<int> readSubnetLength(std::string_view text, const Prefix& prefix);

// The length that cuts the prefix into a number of equal parts, the
// number a power of two (1 is the prefix itself).
Result<int> readPartsLength(std::string_view text, const Prefix& prefix);

// Calls each(subnet) for the subnets of `length` of the prefix, in order,
// until it returns false; returns whether it went to the end. `length` is
// from prefix.length to the family's width.
template <typename Each>
bool forEachSubnet(const Prefix& prefix, int length, Each each) {
  const Address last = prefix.last();
  // One step is 2^(width - length): 2^128 only when the subnet is ::/0,
  // which is also the last one.
  const Uint128 step = hostMask(prefix.address.width(), length) + 1;
  Prefix subnet{prefix.network(), length};
  for (;;) {
    if (!each(subnet)) {
      return false;
    }
    if (subnet.last() == last) {
      return true;
    }
    subnet.address.bits += step;
  }
}

// ---- Subnets sized for host counts.

// Host counts as a comma-separated list of numbers (decimal, or hex after
// 0x), each 1 to 2^128 - 1.
Result<std::vector<Uint128>> readHostCounts(std::string_view text);

// How many host bits a subnet of the family needs for `hosts` usable
// addresses, as hostRange() counts them: IPv4 gives up the network and
// broadcast addresses of a /30 and larger, never those of a /31 or /32;
// IPv6 gives up none. Above the family's width when no prefix of it holds
// them (129 at most).
int hostBitsFor(Uint128 hosts, Family family);

struct PlacedSubnet {
  Prefix prefix;          // without host bits
  Uint128 hosts = 0;      // the count it was placed for
  std::size_t index = 0;  // that count's place in the list, from 0
};

// The subnets for a list of host counts within a prefix: each the smallest
// that holds its count, the largest placed first and equals in the list's
// order, each where the one before ended. Since every size is a power of
// two and none is larger than the one before, each starts aligned and the
// subnets leave no gap between them. They are given in placement order,
// which is address order: the order a plan of the network is read in; each
// names its count's index for a caller that wants the list's order.
//
// When they do not fit, no subnet is placed and `missing` says how many
// addresses the prefix lacks: all the subnets' sizes less its own.
struct SubnetPlan {
  std::vector<PlacedSubnet> subnets;
  AddressCount missing;

  [[nodiscard]] bool fits() const { return missing == AddressCount{}; }
};
SubnetPlan planSubnets(const Prefix& within, const std::vector<Uint128>& hosts);

// Why a plan that does not fit has no subnets: "the subnets do not fit in
// 10.0.0.0/24: 128 addresses missing".
void appendPlanShortfall(std::string& out, const Prefix& within, const SubnetPlan& plan);

// ---- Every address.

// Calls each(address) for the addresses of the range, in order, until it
// returns false; returns whether it went to the end. For the usable hosts
// of a prefix, give it hostRange(prefix).
template <typename Each>
bool forEachAddress(const Range& range, Each each) {
  Address address = range.first;
  for (;;) {
    if (!each(address)) {
      return false;
    }
    if (address == range.last) {
      return true;
    }
    ++address.bits;
  }
}

// The addresses of a range as text, one a line, appended to a buffer a
// piece at a time, so that a caller can write them as fast as its output
// takes them and stop whenever it likes (at a closed pipe).
//
// IPv4 addresses are written a block of 256 at a time: the first three
// bytes' text once, then each line that text and the last byte's from a
// table, with no arithmetic on digits. IPv6 addresses in RFC 5952's text.
class AddressLines {
 public:
  explicit AddressLines(const Range& range) : next_(range.first), last_(range.last) {}

  // Appends lines until `out` holds at least `fill` bytes or none is left;
  // returns false once every line has been appended.
  bool appendTo(std::string& out, std::size_t fill);

 private:
  void appendIpv4Block(std::string& out);

  Address next_;
  Address last_;
  bool done_ = false;
};

// ---- Neighbours.

// The prefixes of the same length just before and after this one, and the
// one a bit shorter that holds it; nothing at the ends of the space (and
// no parent of a /0). All without host bits.
std::optional<Prefix> previousPrefix(const Prefix& prefix);
std::optional<Prefix> nextPrefix(const Prefix& prefix);
std::optional<Prefix> parentPrefix(const Prefix& prefix);

}  // namespace ipconv

#endif  // IPCONV_SETS_SUBNETS_H
