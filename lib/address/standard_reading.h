// The standard readings, which the command line uses: a text becomes a
// value in one pass, or a refusal that names the fault and its 1-based
// position. Nothing around the value is taken: blanks are the caller's.
//
//   IPv4     dotted quads, 1 to 3 decimal digits a byte, at most 255;
//            leading zeros are decimal (010 is ten).
//   IPv6     every spelling of RFC 4291 section 2.2: eight groups, "::"
//            once for one or more zero groups, a dotted quad for the last
//            32 bits; either letter case. No zone ("%eth0").
//   numbers  unsigned decimal (leading zeros decimal) or "0x"/"0X"
//            hexadecimal, and nothing else.
//   binary   exactly 32 or 128 characters '0' or '1'.
//   hex      IPv4 as exactly 8 hex digits in either case, "0x"/"0X"
//            before them or not (C0A80101).
//   prefixes ADDRESS/LENGTH, the length 0 to 32 for IPv4 and 0 to 128 for
//            IPv6, in decimal without a sign or a leading zero; host bits
//            may be set (192.168.1.77/24).
//   ranges   FIRST-LAST, two addresses of one family, FIRST <= LAST.
//   netmasks IPv4 dotted quads whose ones run from the top without a gap.
//   zones    only where show reads: an IPv6 address or prefix with a zone
//            index, as RFC 4007 section 11 writes it (fe80::1%eth0,
//            fe80::1%eth0/64). Every other reading refuses a zone.
#ifndef IPCONV_ADDRESS_STANDARD_READING_H
#define IPCONV_ADDRESS_STANDARD_READING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "address/address.h"
#include "address/result.h"
#include "address/uint128.h"

namespace ipconv {

Result<Ipv4> readIpv4(std::string_view text);
Result<Ipv6> readIpv6(std::string_view text);

// readIpv4's rule, with no reason for a refusal, in a loop of its own
// that builds none: for a caller that only asks whether a text is a
// dotted quad, many times (the address finder asks of nearly every piece
// of a log line it looks at), and so inline. A test holds it to readIpv4.
inline std::optional<Ipv4> readDottedQuad(std::string_view text) {
  std::uint32_t bits = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at == text.size() || text[at] != '.') {
        return std::nullopt;
      }
      ++at;
    }
    unsigned byte = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      byte = byte * 10 + static_cast<unsigned>(text[at] - '0');
    }
    if (digits == 0 || digits > 3 || byte > 255) {
      return std::nullopt;
    }
    bits = (bits << 8U) | byte;
  }
  return at == text.size() ? std::optional<Ipv4>(Ipv4{bits}) : std::nullopt;
}

// IPv6 when the text holds a ':', else IPv4.
Result<Address> readAddress(std::string_view text);

// The IPv4 address that an IPv6 text in any spelling carries: in an
// IPv4-mapped address (::ffff:0:0/96), or in a 6to4 one (2002::/16).
Result<Ipv4> readMappedIpv4(std::string_view text);
Result<Ipv4> readSixToFourIpv4(std::string_view text);

// A number of at most `width` bits (32 or 128).
Result<Uint128> readNumber(std::string_view text, int width);

// A binary text of exactly `width` (32 or 128) characters.
Result<Uint128> readBinary(std::string_view text, int width);

// An IPv4 address as 8 hex digits, as PXE file names write it.
Result<Ipv4> readIpv4Hex(std::string_view text);

// A prefix length of at most `width` (32 or 128) bits, as it stands after
// the '/' of a prefix.
Result<int> readPrefixLength(std::string_view text, int width);
// The same, or after a '/' (/24), as people type a length alone.
Result<int> readSlashedLength(std::string_view text, int width);

// An IPv4 netmask with no gap in its ones (255.255.255.0), as its length.
Result<int> readNetmask(std::string_view text);

Result<Prefix> readPrefix(std::string_view text);

// A prefix when the text holds a '/', else an address as the prefix of
// its full length (10.0.0.1 is 10.0.0.1/32).
Result<Prefix> readAddressOrPrefix(std::string_view text);
Result<Range> readRange(std::string_view text);

// Whichever of the three a text is, as the addresses it stands for: a
// prefix when it holds a '/' (host bits ignored), a range when it holds a
// '-', else one address.
Result<Range> readAddressRange(std::string_view text);

// What show reads: an address, or a prefix when the text holds a '/'; an
// IPv6 one may carry a zone index. The zone is kept as written: one or
// more printable ASCII characters other than blanks, '%' and '/' (an
// interface name or number; which ones exist is the host's business).
struct ZonedPrefix {
  Prefix prefix;           // an address alone is its own full-length prefix
  bool hasLength = false;  // written as ADDRESS/LENGTH
  std::string_view zone;   // within the text read; empty for none
};
Result<ZonedPrefix> readZonedPrefix(std::string_view text);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_STANDARD_READING_H
