// The messages a standard reading's refusal carries, in plain words; the
// command line shows them with the position the refusal carries. Those of
// a rule with a home of its own stand with it (mac.h, subnets.h,
// match_list.h); the menu's own messages are apart, with its readings
// (convert/menu/menu_messages.h).
#ifndef IPCONV_ADDRESS_MESSAGES_H
#define IPCONV_ADDRESS_MESSAGES_H

#include <string_view>

namespace ipconv::message {

inline constexpr std::string_view kEmpty = "empty value";
inline constexpr std::string_view kUnexpected = "unexpected character";

// Dotted quads.
inline constexpr std::string_view kExpectedDigit = "expected a decimal digit";
inline constexpr std::string_view kExpectedDot = "expected '.'";
inline constexpr std::string_view kByteTooLong = "a byte has more than 3 digits";
inline constexpr std::string_view kTooFewBytes = "fewer than 4 bytes";
inline constexpr std::string_view kTooManyBytes = "more than 4 bytes";
// ADDRESS:PORT, as logs and URLs write an endpoint: at the ':'.
inline constexpr std::string_view kPortAfter = "a port after the address";
inline constexpr std::string_view kByteAbove255[4] = {"byte 1 is above 255", "byte 2 is above 255",
                                                      "byte 3 is above 255", "byte 4 is above 255"};

// IPv6 texts.
inline constexpr std::string_view kLeadingColon = "a single ':' at the start";
inline constexpr std::string_view kTrailingColon = "a single ':' at the end";
inline constexpr std::string_view kGroupTooLong = "a group has more than 4 hex digits";
inline constexpr std::string_view kExpectedGroup = "expected a hex digit";
inline constexpr std::string_view kSecondDoubleColon = "a second '::'";
inline constexpr std::string_view kTooManyGroups = "more than 8 groups";
inline constexpr std::string_view kTooFewGroups = "fewer than 8 groups and no '::'";
inline constexpr std::string_view kEmptyDoubleColon = "'::' with 8 groups besides it";
inline constexpr std::string_view kDottedTooEarly = "a dotted quad only ends the last 32 bits";
inline constexpr std::string_view kNotMapped = "not an IPv4-mapped address (::ffff:0:0/96)";
inline constexpr std::string_view kNot6to4 = "not a 6to4 address (2002::/16)";

// Zone indexes (fe80::1%eth0): only show takes one.
inline constexpr std::string_view kZoneIndex = "a zone index, which only show takes";
inline constexpr std::string_view kZoneOnIpv4 = "a zone index on an IPv4 address";
inline constexpr std::string_view kNoZone = "no zone index after '%'";

// Numbers and binary texts.
inline constexpr std::string_view kNoHexDigits = "no hex digit after '0x'";
inline constexpr std::string_view kNotDecimalDigit = "not a decimal digit";
inline constexpr std::string_view kNotHexDigit = "not a hex digit";
inline constexpr std::string_view kAbove32Bits = "above 4294967295";
inline constexpr std::string_view kAbove128Bits = "above 340282366920938463463374607431768211455";
inline constexpr std::string_view kNotBinaryDigit = "not a binary digit";
inline constexpr std::string_view kNot32Bits = "not 32 binary digits long";
inline constexpr std::string_view kNot128Bits = "not 128 binary digits long";

// Prefixes (ADDRESS/LENGTH), ranges (FIRST-LAST) and netmasks.
inline constexpr std::string_view kNoAddressBeforeSlash = "no address before '/'";
inline constexpr std::string_view kNoSlash = "no '/' and prefix length after the address";
inline constexpr std::string_view kNoLength = "no prefix length after '/'";
inline constexpr std::string_view kLengthSign = "a sign before the prefix length";
inline constexpr std::string_view kLengthLeadingZero = "a leading zero in the prefix length";
inline constexpr std::string_view kLengthAbove32 = "prefix length above 32";
inline constexpr std::string_view kLengthAbove128 = "prefix length above 128";
inline constexpr std::string_view kNoAddressBeforeDash = "no address before '-'";
inline constexpr std::string_view kNoDash = "no '-' and last address after the first";
inline constexpr std::string_view kNoAddressAfterDash = "no address after '-'";
inline constexpr std::string_view kLastOtherFamily =
    "the last address is not of the first's family";
inline constexpr std::string_view kLastBelowFirst = "the last address is below the first";
inline constexpr std::string_view kNotContiguous = "not a contiguous netmask";
inline constexpr std::string_view kIpv6Netmask = "an IPv6 text, not an IPv4 netmask";

// ---- Reverse DNS names and hex.

// Names under in-addr.arpa and ip6.arpa (reverse_dns.h). Their labels run
// lowest first, so their faults name labels, not the address's bytes.
inline constexpr std::string_view kNoPtrSuffix = "no .in-addr.arpa or .ip6.arpa at the end";
inline constexpr std::string_view kEmptyLabel = "an empty label";
inline constexpr std::string_view kLabelNotByte = "a label is not a byte, 0 to 255";
inline constexpr std::string_view kLabelLeadingZero = "a leading zero in a byte";
inline constexpr std::string_view kLabelNotNibble = "a label is not one hex digit";
inline constexpr std::string_view kIpv4PtrZone = "a zone, not a full name: fewer than 4 bytes";
inline constexpr std::string_view kIpv6PtrZone =
    "a zone, not a full name: fewer than 32 hex digits";
inline constexpr std::string_view kRangeNotPrefix = "the range is more than one prefix";
inline constexpr std::string_view kTooManyNibbles = "more than 32 hex digits";

// IPv4 as eight hex digits, as PXE file names use it.
inline constexpr std::string_view kNot8HexDigits = "not 8 hex digits long";

}  // namespace ipconv::message

#endif  // IPCONV_ADDRESS_MESSAGES_H
