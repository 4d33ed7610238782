// Independent ways to the values and texts the library computes, for the
// oracle tests and the conversions fuzzer: 128-bit arithmetic with the
// compiler's unsigned __int128, digit and bit loops written out by hand, and
// the C library's inet_pton/inet_ntop. Nothing here calls the library, so a
// fault there cannot agree with itself here. POSIX only.
#ifndef IPCONV_TESTS_SUPPORT_ORACLE_H
#define IPCONV_TESTS_SUPPORT_ORACLE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ipconv::test {

// NOLINTNEXTLINE(modernize-use-using): __extension__ takes a typedef only
__extension__ typedef unsigned __int128 U128;

inline constexpr U128 kAllOnes128 = ~U128{0};

// The eight 16-bit groups of an IPv6 address, group 0 most significant:
// the same type as ipconv::Ipv6Groups.
using Groups = std::array<std::uint16_t, 8>;

// ---- 128-bit values and their texts.

// `value` in lower-case hexadecimal, zero-padded to at least `width` digits.
std::string hexText(unsigned value, int width);

// `value` in a radix from 2 to 16, lower case, no leading zeros ("0" for 0).
std::string inRadix(U128 value, unsigned radix);
std::string decimalOf(U128 value);

// The low `width` bits of `value`, most significant first.
std::string bitsOf(U128 value, unsigned width);

U128 valueOf(const Groups& groups);
Groups groupsOf(U128 value);

// Eight four-digit lower-case groups joined by ':'.
std::string fullText(const Groups& groups);

// The value of a hexadecimal digit in either case, or -1 for any other byte.
int digitValue(char c);

// `digits` read in `radix` (2 to 16); nothing when a byte is no digit of
// the radix or the value needs more than 128 bits. No digits read as 0.
std::optional<U128> parseNumber(std::string_view digits, unsigned radix);

// ---- The C library. A text holding a NUL is refused: inet_pton would
// read only up to it.

std::optional<std::uint32_t> inetIpv4(const std::string& text);
std::optional<Groups> inetIpv6(const std::string& text);
std::string inetIpv4Text(std::uint32_t value);
std::string inetIpv6Text(const Groups& groups);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_ORACLE_H
