// How many addresses a set holds. A family's whole space has 2^128
// addresses for IPv6, one more than any Uint128, and a plan of subnets may
// ask for more than that; so a count carries a 64-bit word above its 128
// low bits (below 2^192), and a decimal writer of its own.
#ifndef IPCONV_SETS_ADDRESS_COUNT_H
#define IPCONV_SETS_ADDRESS_COUNT_H

#include <cstdint>
#include <string>

#include "address/address.h"
#include "address/uint128.h"

namespace ipconv {

class AddressCount {
 public:
  constexpr AddressCount() = default;
  constexpr explicit AddressCount(Uint128 low, std::uint64_t high = 0) : low_(low), high_(high) {}

  // The addresses of a range: 1 to 2^128.
  static constexpr AddressCount of(const Range& range) {
    return AddressCount{range.last.bits - range.first.bits} + AddressCount{1};
  }
  // 2^bits, bits below 192.
  static constexpr AddressCount power(int bits) {
    return bits < 128 ? AddressCount{Uint128{1} << static_cast<unsigned>(bits)}
                      : AddressCount{0, std::uint64_t{1} << static_cast<unsigned>(bits - 128)};
  }

  [[nodiscard]] constexpr Uint128 low() const { return low_; }
  [[nodiscard]] constexpr std::uint64_t high() const { return high_; }

  // Wraps around 2^192, which no count of subnets or addresses reaches.
  friend constexpr AddressCount operator+(AddressCount a, AddressCount b) {
    const Uint128 low = a.low_ + b.low_;
    return AddressCount{low, a.high_ + b.high_ + (low < a.low_ ? 1U : 0U)};
  }
  // Only for a >= b.
  friend constexpr AddressCount operator-(AddressCount a, AddressCount b) {
    return AddressCount{a.low_ - b.low_, a.high_ - b.high_ - (a.low_ < b.low_ ? 1U : 0U)};
  }
  AddressCount& operator+=(AddressCount other) { return *this = *this + other; }

  friend constexpr bool operator==(AddressCount a, AddressCount b) {
    return a.low_ == b.low_ && a.high_ == b.high_;
  }
  friend constexpr bool operator!=(AddressCount a, AddressCount b) { return !(a == b); }
  friend constexpr bool operator<(AddressCount a, AddressCount b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }

 private:
  Uint128 low_ = 0;
  std::uint64_t high_ = 0;
};

// Unsigned decimal without leading zeros.
void appendCount(std::string& out, AddressCount count);

}  // namespace ipconv

#endif  // IPCONV_SETS_ADDRESS_COUNT_H
