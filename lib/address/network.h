// Networks: netmasks, the usable hosts of a prefix and the fewest
// prefixes that cover a range. Plain arithmetic on an address's bits,
// the same loops for both widths; no text, no I/O.
#ifndef IPCONV_ADDRESS_NETWORK_H
#define IPCONV_ADDRESS_NETWORK_H

#include <cstdint>
#include <optional>

#include "address/address.h"
#include "address/uint128.h"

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

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_NETWORK_H
