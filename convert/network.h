// Networks: netmasks, the usable hosts of a prefix, the fewest prefixes
// that cover a range, and the aggregation of many ranges into the fewest
// prefixes. Plain arithmetic on an address's bits, the same loops for
// both widths; no text, no I/O.
#ifndef IPCONV_CONVERT_NETWORK_H
#define IPCONV_CONVERT_NETWORK_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "convert/address.h"
#include "convert/uint128.h"

namespace ipconv {

// The mask of a prefix length, its `length` high bits of `width` set:
// netmask(32, 24) is 0xffffff00.
Uint128 netmask(int width, int length);

// The length of a mask whose set bits run without a gap from the top
// (255.255.255.0 gives 24), or nullopt for any other (255.0.255.0).
std::optional<int> maskLength(Uint128 mask, int width);

// The bit that keeps a mask from being contiguous: the highest set bit
// below its first clear bit, counted from the top (0 is the highest).
// Only for a mask that maskLength() refuses.
int strayMaskBit(Uint128 mask, int width);

// The addresses of a prefix that can be hosts. For IPv4 up to /30 the
// network and broadcast addresses are not; a /31 has both of its
// addresses as hosts (RFC 3021) and a /32 its one. For IPv6 every
// address of the prefix is.
Range hostRange(const Prefix& prefix);

// The largest prefix that begins at range.first and ends at or before
// range.last: the first of the fewest prefixes that cover the range.
Prefix firstPrefixOf(const Range& range);

// Calls each(prefix) for the fewest prefixes that cover `range` exactly,
// in order: at most 2 * width - 2 of them. Each prefix is the largest one
// that starts where the one before ended.
template <typename Each>
void forEachPrefixOf(Range range, Each each) {
  for (;;) {
    const Prefix prefix = firstPrefixOf(range);
    each(prefix);
    const Uint128 end = prefix.last().bits;
    if (end == range.last.bits) {
      return;
    }
    range.first.bits = end + 1;
  }
}

// A set of addresses of both families, gathered as ranges and given back
// as the fewest prefixes that cover exactly their union.
//
// It holds one entry per range added, whatever the range's size (::/0 is
// one entry): 8 bytes for IPv4, 32 for IPv6. merge() sorts them and joins
// those that overlap or touch, in place.
class RangeSet {
 public:
  void add(const Range& range);

  // The entries held: all those added, or after merge() the joined ones.
  // Only the tests ask, to see that a huge range is still one entry.
  [[nodiscard]] std::size_t size() const { return ipv4_.size() + ipv6_.size(); }

  void merge();

  // After merge(): calls each(range) for the disjoint ranges, which do not
  // touch either, in order, IPv4 first.
  template <typename Each>
  void forEachRange(Each each) const {
    for (const Span<std::uint32_t>& span : ipv4_) {
      each(Range{Ipv4{span.first}, Ipv4{span.last}});
    }
    for (const Span<Uint128>& span : ipv6_) {
      each(Range{Ipv6{span.first}, Ipv6{span.last}});
    }
  }

  // After merge(): calls each(prefix) for the fewest prefixes whose union
  // is the set, in order, IPv4 first.
  template <typename Each>
  void forEachPrefix(Each each) const {
    forEachRange([&each](const Range& range) { forEachPrefixOf(range, each); });
  }

  template <typename Bits>
  struct Span {
    Bits first;
    Bits last;
  };
  using Spans4 = std::vector<Span<std::uint32_t>>;
  using Spans6 = std::vector<Span<Uint128>>;

  // After merge(): the joined spans of each family, for the set operations
  // (range_sets.h), which walk both of two sets at once.
  [[nodiscard]] const Spans4& spans4() const { return ipv4_; }
  [[nodiscard]] const Spans6& spans6() const { return ipv6_; }

  // A set of spans that are already sorted, disjoint and not touching, as
  // the set operations give them: merged as it stands.
  static RangeSet ofMerged(Spans4 ipv4, Spans6 ipv6) {
    RangeSet set;
    set.ipv4_ = std::move(ipv4);
    set.ipv6_ = std::move(ipv6);
    return set;
  }

 private:
  std::vector<Span<std::uint32_t>> ipv4_;
  std::vector<Span<Uint128>> ipv6_;
};

}  // namespace ipconv

#endif  // IPCONV_CONVERT_NETWORK_H
