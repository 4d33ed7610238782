// Conversions between the textual forms of IPv4 and IPv6 addresses.
//
// Everything here is pure: no I/O, no state between calls, no exceptions
// for any input. A conversion returns its value or a Refusal whose message
// is exactly what the console shows after "Error: " (result.h).
// conversions.h lists the twelve menu entries built from these.
#ifndef IPCONV_CONVERT_ADDRESS_CONVERT_H
#define IPCONV_CONVERT_ADDRESS_CONVERT_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/multiprecision/cpp_int.hpp>

#include "convert/result.h"

namespace ipconv {

// A 128-bit address value. Fixed width: every value is an address.
using Uint128 = boost::multiprecision::uint128_t;

// The eight 16-bit groups of an IPv6 address, group 0 most significant.
using Ipv6Groups = std::array<std::uint16_t, 8>;

// ---- Pattern checks: true when the whole text has the form.
bool isValidIpv4(std::string_view text);
bool isValidIpv6(std::string_view text);
bool isValidIpv4MappedIpv6(std::string_view text);
bool isValid6to4Ipv6(std::string_view text);

// ---- IPv4 and IPv4-mapped IPv6 (::ffff:c0a8:0101).
Result<std::string> ipv4ToIpv6(std::string_view text);
Result<std::string> ipv6ToIpv4(std::string_view text);

// ---- IPv4 and 6to4 IPv6 (2002:c0a8:0101:0:0:0:0:0).
Result<std::string> ipv4To6to4(std::string_view text);
Result<std::string> ipv6ToIpv4From6to4(std::string_view text);

// ---- IPv4 and its 32-bit value.
Result<std::uint32_t> ipv4ToDecimal(std::string_view text);
std::string decimalToIpv4(std::uint32_t value);

// Reads the number typed at "Decimal to IPv4": an optional sign, decimal
// digits, and whatever follows ignored ("12abc" is 12). Refuses with
// "stoul" when no digit stands after the sign, and as out of range above
// 4294967295 or below zero.
Result<std::uint32_t> readDecimalValue(std::string_view token);

// ---- IPv6 and its 128-bit value.

// Reads an IPv6 text into its eight groups, checking its form on the way:
// "::" stands for the missing zero groups and a dotted quad for the low 32
// bits. Refuses what isValidIpv6 refuses, and a dotted number above 255.
Result<Ipv6Groups> readIpv6Groups(std::string_view text);

// The 39-character text of eight four-digit lower-case groups.
std::string fullIpv6Text(const Ipv6Groups& groups);

Result<Uint128> ipv6ToDecimal(std::string_view text);
std::string decimalToIpv6(const Uint128& value);

// The value in decimal, without sign or leading zeros.
std::string decimalText(const Uint128& value);

// Reads the number typed at "Decimal to IPv6": optional '-', then "0x"/"0X"
// hexadecimal, a leading '0' octal, else decimal; no digit at all reads as
// 0. Refuses a character outside the radix, and as out of range a value
// above 2^128 - 1 or below zero.
Result<Uint128> readBigInteger(std::string_view token);

// ---- Binary texts, most significant bit first.
Result<std::string> ipv4ToBinary(std::string_view text);
Result<std::string> binaryToIpv4(std::string_view text);
Result<std::string> ipv6ToBinary(std::string_view text);
Result<std::string> binaryToIpv6(std::string_view text);

}  // namespace ipconv

#endif  // IPCONV_CONVERT_ADDRESS_CONVERT_H
