// MAC addresses in IPv6: the modified EUI-64 interface identifier that
// stateless autoconfiguration builds from an Ethernet address (RFC 4291
// appendix A, RFC 4862), and the way back from an address built so.
#ifndef IPCONV_ADDRESS_MAC_H
#define IPCONV_ADDRESS_MAC_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "address/address.h"
#include "address/result.h"

namespace ipconv {

namespace message {
inline constexpr std::string_view kNoMacSeparator = "no ':', '-' or '.' between the bytes";
inline constexpr std::string_view kExpectedColon = "expected ':'";
inline constexpr std::string_view kExpectedDash = "expected '-'";
inline constexpr std::string_view kMacByteTooLong = "a byte has more than 2 hex digits";
inline constexpr std::string_view kMacByteTooShort = "a byte has fewer than 2 hex digits";
inline constexpr std::string_view kMacGroupTooLong = "a group has more than 4 hex digits";
inline constexpr std::string_view kMacGroupTooShort = "a group has fewer than 4 hex digits";
inline constexpr std::string_view kMacTooFewBytes = "fewer than 6 bytes";
inline constexpr std::string_view kMacTooManyBytes = "more than 6 bytes";
inline constexpr std::string_view kNotSlash64 = "not an IPv6 prefix of length 64";
inline constexpr std::string_view kNotEui64 =
    "the interface identifier is not modified EUI-64 (no ff:fe in its middle)";
}  // namespace message

struct Mac {
  std::array<std::uint8_t, 6> bytes{};

  friend bool operator==(const Mac& a, const Mac& b) { return a.bytes == b.bytes; }
  friend bool operator!=(const Mac& a, const Mac& b) { return a.bytes != b.bytes; }
};

// The usual spellings, hex digits in either case: six bytes of two digits
// between colons (00:11:22:33:44:55) or dashes (00-11-22-33-44-55), or
// three groups of four between dots (0011.2233.4455). The first character
// that is not a hex digit chooses the spelling, and the rest must keep to
// it.
Result<Mac> readMac(std::string_view text);

// 00:11:22:33:44:55, lower case.
void appendMac(std::string& out, const Mac& mac);

// The modified EUI-64 interface identifier: the MAC's first three bytes
// with the universal/local bit flipped, ff:fe, and its last three.
std::uint64_t interfaceIdOf(const Mac& mac);

// The MAC whose identifier ends the address, when it is a modified EUI-64
// one (ff:fe in bytes 11 and 12), else nothing.
std::optional<Mac> macOf(Ipv6 address);

// An IPv6 address in any standard spelling, as the MAC its identifier was
// built from; refused when the identifier is not one built so.
Result<Mac> readEui64Mac(std::string_view text);

// A prefix that an identifier completes: IPv6, of length 64, host bits
// ignored.
Result<Prefix> readSlash64(std::string_view text);

// fe80::/64 and the MAC's identifier: the link-local address.
Ipv6 linkLocalOf(const Mac& mac);

// A /64 prefix of IPv6 and the MAC's identifier; host bits of the prefix
// are ignored. Any other prefix is refused: the identifier is 64 bits.
Result<Ipv6> addressOf(const Prefix& prefix, const Mac& mac);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_MAC_H
