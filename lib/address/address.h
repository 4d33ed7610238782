// Address values: what every reader produces and every writer takes.
//
// An IPv4 address is its 32 bits, an IPv6 address its 128 bits, the first
// byte or group most significant. `Address` holds either, so that sorting,
// ranges and prefixes work the same for both families; `Prefix` is an
// address and a length, `Range` a first and a last address.
#ifndef IPCONV_ADDRESS_ADDRESS_H
#define IPCONV_ADDRESS_ADDRESS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "address/uint128.h"

namespace ipconv {

struct Ipv4 {
  std::uint32_t bits = 0;

  friend constexpr bool operator==(Ipv4 a, Ipv4 b) { return a.bits == b.bits; }
  friend constexpr bool operator!=(Ipv4 a, Ipv4 b) { return a.bits != b.bits; }
};

// The eight 16-bit groups of an IPv6 address, group 0 most significant.
using Ipv6Groups = std::array<std::uint16_t, 8>;

struct Ipv6 {
  Uint128 bits = 0;

  [[nodiscard]] constexpr std::uint16_t group(std::size_t i) const {
    return static_cast<std::uint16_t>(bits >> (112U - 16U * i));
  }
  [[nodiscard]] constexpr Ipv6Groups groups() const {
    Ipv6Groups out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = group(i);
    }
    return out;
  }
  static constexpr Ipv6 fromGroups(const Ipv6Groups& groups) {
    Uint128 bits = 0;
    for (const std::uint16_t value : groups) {
      bits = (bits << 16U) | value;
    }
    return Ipv6{bits};
  }

  friend constexpr bool operator==(Ipv6 a, Ipv6 b) { return a.bits == b.bits; }
  friend constexpr bool operator!=(Ipv6 a, Ipv6 b) { return a.bits != b.bits; }
};

enum class Family : std::uint8_t { kIpv4 = 4, kIpv6 = 6 };

// An address of either family, its bits right-aligned.
struct Address {
  Family family = Family::kIpv4;
  Uint128 bits = 0;

  constexpr Address() = default;
  // Implicit, so that either family's value passes where an Address goes.
  // cppcheck-suppress noExplicitConstructor
  constexpr Address(Ipv4 address) : bits(address.bits) {}  // NOLINT(google-explicit-constructor)
  // cppcheck-suppress noExplicitConstructor
  constexpr Address(Ipv6 address)  // NOLINT(google-explicit-constructor)
      : family(Family::kIpv6), bits(address.bits) {}
  constexpr Address(Family f, Uint128 b) : family(f), bits(b) {}

  [[nodiscard]] constexpr bool is4() const { return family == Family::kIpv4; }
  [[nodiscard]] constexpr int width() const { return is4() ? 32 : 128; }
  [[nodiscard]] constexpr Ipv4 v4() const { return Ipv4{static_cast<std::uint32_t>(bits)}; }
  [[nodiscard]] constexpr Ipv6 v6() const { return Ipv6{bits}; }

  friend constexpr bool operator==(const Address& a, const Address& b) {
    return a.family == b.family && a.bits == b.bits;
  }
  friend constexpr bool operator!=(const Address& a, const Address& b) { return !(a == b); }
  // Every IPv4 address sorts before every IPv6 address.
  friend constexpr bool operator<(const Address& a, const Address& b) {
    return a.family != b.family ? a.is4() : a.bits < b.bits;
  }
};

// The bits below a prefix of `length` bits in an address `width` bits wide:
// hostMask(32, 24) is 0xff. `length` is 0 to `width`.
constexpr Uint128 hostMask(int width, int length) {
  const int hostBits = width - length;
  return hostBits >= 128 ? kUint128Max : (Uint128{1} << static_cast<unsigned>(hostBits)) - 1;
}

// An address and a prefix length, as in 192.168.1.77/24. The address keeps
// its host bits as written; network() clears them.
struct Prefix {
  Address address;
  int length = 0;  // 0 to address.width()

  [[nodiscard]] constexpr Uint128 hostBits() const { return hostMask(address.width(), length); }
  [[nodiscard]] constexpr Address network() const {
    return {address.family, address.bits & ~hostBits()};
  }
  [[nodiscard]] constexpr Address last() const {
    return {address.family, address.bits | hostBits()};
  }

  friend constexpr bool operator==(const Prefix& a, const Prefix& b) {
    return a.address == b.address && a.length == b.length;
  }
};

// A run of consecutive addresses, as in 10.0.0.1-10.0.0.6: both ends
// included, of one family, first <= last.
struct Range {
  Address first;
  Address last;

  friend constexpr bool operator==(const Range& a, const Range& b) {
    return a.first == b.first && a.last == b.last;
  }
  friend constexpr bool operator!=(const Range& a, const Range& b) { return !(a == b); }
};

// The addresses of a prefix, host bits ignored.
constexpr Range rangeOf(const Prefix& prefix) { return {prefix.network(), prefix.last()}; }

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_ADDRESS_H
