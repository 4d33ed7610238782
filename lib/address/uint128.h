// The 128-bit unsigned integer that holds an IPv6 address.
//
// GCC and Clang (MinGW-w64 included) have one built in, and it does
// everything an address needs (shifts, masks, a multiply-add) in a few
// instructions. MSVC has none; ipconv is built for Windows with MinGW-w64.
#ifndef IPCONV_ADDRESS_UINT128_H
#define IPCONV_ADDRESS_UINT128_H

#if !defined(__SIZEOF_INT128__)
#error "ipconv needs a compiler with unsigned __int128 (GCC, Clang or MinGW-w64)"
#endif

#include <cstdint>

namespace ipconv {

// __extension__ keeps -Wpedantic quiet about the non-standard type.
__extension__ typedef unsigned __int128 Uint128;  // NOLINT(modernize-use-using)

inline constexpr Uint128 kUint128Max = ~Uint128{0};

// The bits up to and with the highest set bit; 0 for zero.
inline int bitLength(Uint128 bits) {
  const auto high = static_cast<std::uint64_t>(bits >> 64U);
  if (high != 0) {
    return 128 - __builtin_clzll(high);
  }
  const auto low = static_cast<std::uint64_t>(bits);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// The bits below the lowest set bit; 128 for zero.
inline int trailingZeros(Uint128 bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  if (low != 0) {
    return __builtin_ctzll(low);
  }
  const auto high = static_cast<std::uint64_t>(bits >> 64U);
  return high != 0 ? 64 + __builtin_ctzll(high) : 128;
}

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_UINT128_H
