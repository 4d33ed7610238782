#include "address/network.h"

#include <algorithm>
#include <cstdint>

namespace ipconv {
namespace {

// The clear bits of a mask, within its width.
Uint128 clearBits(Uint128 mask, int width) { return ~mask & hostMask(width, 0); }

}  // namespace

Uint128 netmask(int width, int length) { return ~hostMask(width, length) & hostMask(width, 0); }

// The clear bits of a contiguous mask are the low ones, so one more than
// them is a power of two (or zero, when all 128 bits are clear).
std::optional<int> maskLength(Uint128 mask, int width) {
  const Uint128 clear = clearBits(mask, width);
  if ((clear & (clear + 1)) != 0) {
    return std::nullopt;
  }
  return width - bitLength(clear);
}

int strayMaskBit(Uint128 mask, int width) {
  const int firstClear = bitLength(clearBits(mask, width)) - 1;  // from the bottom
  const Uint128 below = mask & hostMask(width, width - firstClear);
  return width - bitLength(below);
}

Range hostRange(const Prefix& prefix) {
  const Range all = rangeOf(prefix);
  if (!prefix.address.is4() || prefix.length >= 31) {
    return all;
  }
  return {Address{Family::kIpv4, all.first.bits + 1}, Address{Family::kIpv4, all.last.bits - 1}};
}

// The prefix has as many host bits as both allow: the zeros that end
// range.first (its alignment), and the largest power of two that the
// range's size holds. The size of a whole IPv6 space is 2^128, one more
// than any Uint128, and then the alignment decides alone.
Prefix firstPrefixOf(const Range& range) {
  const int width = range.first.width();
  const Uint128 first = range.first.bits;
  const Uint128 sizeLessOne = range.last.bits - first;
  const int aligned = std::min(trailingZeros(first), width);
  const int fits = sizeLessOne == kUint128Max ? 128 : bitLength(sizeLessOne + 1) - 1;
  return Prefix{range.first, width - std::min(aligned, fits)};
}

}  // namespace ipconv
