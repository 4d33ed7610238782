// The menu's refusals, each shown exactly as it stands after "Error: ".
// "stoul" and "bitset::_M_copy_from_ptr" are odd, but users of the
// earliest builds saw them and scripts match on them. A menu refusal has
// no position: the menu never showed one.
#ifndef IPCONV_CONVERT_MENU_MENU_MESSAGES_H
#define IPCONV_CONVERT_MENU_MENU_MESSAGES_H

#include <string_view>

namespace ipconv::menu::message {

inline constexpr std::string_view kInvalidIpv4 = "Invalid IPv4 address";
inline constexpr std::string_view kInvalidIpv6 = "Invalid IPv6 address";
inline constexpr std::string_view kInvalidMapped = "Invalid IPv4-mapped IPv6 address";
inline constexpr std::string_view kInvalid6to4 = "Invalid 6to4 IPv6 address";

// The number typed at "Decimal to IPv4".
inline constexpr std::string_view kNotADecimal = "stoul";
inline constexpr std::string_view kRange32 = "Decimal value must be between 0 and 4294967295";

// The number typed at "Decimal to IPv6": one text for decimal, another for
// the octal and hexadecimal forms.
inline constexpr std::string_view kBadDecimalDigit = "Unexpected character encountered in input.";
inline constexpr std::string_view kBadRadixDigit =
    "Unexpected content found while parsing character string.";
inline constexpr std::string_view kRange128 = "Decimal value is out of range for IPv6 conversion";

inline constexpr std::string_view kNotBinary = "bitset::_M_copy_from_ptr";
inline constexpr std::string_view kBinaryLength32 = "Binary string must be 32 bits long";
inline constexpr std::string_view kBinaryLength128 = "Binary string must be 128 bits long";

}  // namespace ipconv::menu::message

#endif  // IPCONV_CONVERT_MENU_MENU_MESSAGES_H
