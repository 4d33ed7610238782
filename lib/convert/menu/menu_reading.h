// The menu's readings: the rules its dialogue has always had, kept byte for
// byte, each giving a value or a refusal with the menu's own message. The
// command line reads by the standards instead (standard_reading.h).
//
// Addresses are first checked against the menu's four patterns. Their
// regular expressions are kept in tests/support/pattern_reference.cpp,
// where the tests and the fuzzer compare them with the checks here, text
// for text; the IPv4 pattern accepts exactly what readIpv4 accepts.
#ifndef IPCONV_CONVERT_MENU_MENU_READING_H
#define IPCONV_CONVERT_MENU_MENU_READING_H

#include <string_view>

#include "address/address.h"
#include "address/result.h"

namespace ipconv::menu {

// The four patterns: true when the whole text has the form. The menu
// itself calls only isValid6to4Ipv6 (through readSixToFour); the others
// are here for the tests, the fuzzer and the benchmarks, which hold them
// against the regular expressions. The readings below check the same
// forms as they read.
bool isValidIpv4(std::string_view text);
bool isValidIpv6(std::string_view text);
bool isValidIpv4MappedIpv6(std::string_view text);
bool isValid6to4Ipv6(std::string_view text);

// Entries 1, 3, 5 and 9.
Result<Ipv4> readIpv4(std::string_view text);

// Entry 2: "::ffff:" or "0000:0000:0000:0000:0000:ffff:" and two groups of
// one to four digits, or "0:0:0:0:0:ffff:" and two of four.
Result<Ipv4> readMapped(std::string_view text);

// Entry 4: "2002:hhhh:llll:0:0:0:0:0" exactly.
Result<Ipv4> readSixToFour(std::string_view text);

// Entry 6: an optional sign, decimal digits, and whatever follows ignored
// ("12abc" is 12). Refuses with "stoul" when no digit stands after the
// sign, and with the range message above 4294967295 or below zero.
Result<Ipv4> readDecimalValue(std::string_view token);

// Entries 7 and 11: the five forms of the IPv6 pattern, "::" for the
// missing zero groups and a dotted quad for the low 32 bits. Refuses a
// dotted number above 255 too.
Result<Ipv6> readIpv6(std::string_view text);

// Entry 8: optional '-', then "0x"/"0X" hexadecimal, a leading '0' octal,
// else decimal; no digit at all reads as 0. Refuses a character outside
// the radix, and with the range message a value above 2^128 - 1 or below
// zero.
Result<Ipv6> readBigInteger(std::string_view token);

// Entries 10 and 12: the length is judged before any character.
Result<Ipv4> readBinary32(std::string_view text);
Result<Ipv6> readBinary128(std::string_view text);

}  // namespace ipconv::menu

#endif  // IPCONV_CONVERT_MENU_MENU_READING_H
