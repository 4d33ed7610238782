// Conversions between the textual forms of IPv4 and IPv6 addresses.
//
// Everything here is pure: no I/O, no state between calls. Bad input is
// reported by throwing std::invalid_argument (the "conversion failure")
// whose what() is the exact message the console shows after "Error: ".
// The two number readings additionally throw std::out_of_range when the
// number does not fit; the console answers that with a fixed line.
#ifndef IPCONV_CONVERT_ADDRESS_CONVERT_H
#define IPCONV_CONVERT_ADDRESS_CONVERT_H

#include <array>
#include <cstdint>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>

namespace ipconv {

// A 128-bit address value; an address is 0 .. 2^128 - 1.
using BigInt = boost::multiprecision::cpp_int;

// The eight 16-bit groups of an IPv6 address, group 0 most significant.
using Ipv6Groups = std::array<std::uint16_t, 8>;

// ---- Pattern checks: true when the whole text has the form. Never throw.
bool isValidIpv4(const std::string& text);
bool isValidIpv6(const std::string& text);
bool isValidIpv4MappedIpv6(const std::string& text);
bool isValid6to4Ipv6(const std::string& text);

// ---- IPv4 and IPv4-mapped IPv6 (::ffff:c0a8:0101).
std::string ipv4ToIpv6(const std::string& text);
std::string ipv6ToIpv4(const std::string& text);

// ---- IPv4 and 6to4 IPv6 (2002:c0a8:0101:0:0:0:0:0).
std::string ipv4To6to4(const std::string& text);
std::string ipv6ToIpv4From6to4(const std::string& text);

// ---- IPv4 and its 32-bit value.
std::uint32_t ipv4ToDecimal(const std::string& text);
std::string decimalToIpv4(std::uint32_t value);

// Reads the number typed at "Decimal to IPv4": an optional sign, decimal
// digits, and whatever follows ignored ("12abc" is 12). Throws
// invalid_argument("stoul") when no digit stands after the sign, and
// out_of_range above 4294967295 or below zero.
std::uint32_t readDecimalValue(const std::string& token);

// ---- IPv6 and its 128-bit value.

// Reads an IPv6 text that isValidIpv6 accepted into its eight groups; "::"
// stands for the missing zero groups and a dotted quad for the low 32 bits.
// Throws invalid_argument("Invalid IPv6 address") for a dotted-quad number
// above 255 and for texts the pattern rejects.
Ipv6Groups readIpv6Groups(const std::string& text);

// The 39-character text of eight four-digit lower-case groups.
std::string fullIpv6Text(const Ipv6Groups& groups);

BigInt ipv6ToDecimal(const std::string& text);

// Values outside 0 .. 2^128 - 1 are reduced modulo 2^128.
std::string decimalToIpv6(const BigInt& value);

// Reads the number typed at "Decimal to IPv6": optional '-', then "0x"/"0X"
// hexadecimal, a leading '0' octal, else decimal; no digit at all reads as
// 0. Throws invalid_argument for a character outside the radix, and
// out_of_range for a value above 2^128 - 1 or below zero.
BigInt readBigInteger(const std::string& token);

// ---- Binary texts, most significant bit first.
std::string ipv4ToBinary(const std::string& text);
std::string binaryToIpv4(const std::string& text);
std::string ipv6ToBinary(const std::string& text);
std::string binaryToIpv6(const std::string& text);

}  // namespace ipconv

#endif  // IPCONV_CONVERT_ADDRESS_CONVERT_H
