// The 128-bit unsigned integer that holds an IPv6 address.
//
// GCC and Clang (MinGW-w64 included) have one built in, and it does
// everything an address needs (shifts, masks, a multiply-add) in a few
// instructions. MSVC has none; ipconv is built for Windows with MinGW-w64.
#ifndef IPCONV_CONVERT_UINT128_H
#define IPCONV_CONVERT_UINT128_H

#if !defined(__SIZEOF_INT128__)
#error "ipconv needs a compiler with unsigned __int128 (GCC, Clang or MinGW-w64)"
#endif

namespace ipconv {

// __extension__ keeps -Wpedantic quiet about the non-standard type.
__extension__ typedef unsigned __int128 Uint128;  // NOLINT(modernize-use-using)

inline constexpr Uint128 kUint128Max = ~Uint128{0};

}  // namespace ipconv

#endif  // IPCONV_CONVERT_UINT128_H
