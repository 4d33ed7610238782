// Writers: each turns a value into one of its text forms and appends it to
// `out`, so that a caller that writes many (the filter, show) can reuse one
// buffer. textOf() gives the text on its own.
#ifndef IPCONV_ADDRESS_WRITE_TEXT_H
#define IPCONV_ADDRESS_WRITE_TEXT_H

#include <string>

#include "address/address.h"
#include "address/uint128.h"

namespace ipconv {

// 192.168.1.1: four decimal bytes without leading zeros.
void appendDottedQuad(std::string& out, Ipv4 address);

// The menu's IPv4-mapped text, ::ffff:c0a8:0101: two four-digit groups.
void appendMappedText(std::string& out, Ipv4 address);

// The menu's 6to4 text, 2002:c0a8:0101:0:0:0:0:0.
void appendSixToFourText(std::string& out, Ipv4 address);

// Unsigned decimal without leading zeros, 0 to 2^128 - 1.
void appendDecimal(std::string& out, Uint128 value);

// The low `width` bits (at most 128), most significant first, every
// leading zero written.
void appendBinary(std::string& out, Uint128 value, int width);

// C0A80101: eight upper-case hex digits, as PXE file names write IPv4.
void appendIpv4Hex(std::string& out, Ipv4 address);

// 2001:0db8:0000:0000:0000:0000:0000:0001: eight four-digit groups.
void appendFullIpv6(std::string& out, Ipv6 address);

// RFC 5952's text: lower case, no leading zeros, the longest run of two or
// more zero groups (the first of equals) as "::", and an IPv4-mapped
// address with its low 32 bits as a dotted quad (::ffff:192.168.1.1).
void appendShortIpv6(std::string& out, Ipv6 address);

// RFC 5952's text with the last 32 bits as a dotted quad, RFC 4291's mixed
// notation, whatever the first 96 bits: the longest run of zero groups
// among the first six as "::" (2001:db8::1.2.3.4, ::ffff:10.0.0.1).
void appendIpv6WithDottedTail(std::string& out, Ipv6 address);

// A dotted quad or RFC 5952's text, by family.
void appendAddress(std::string& out, const Address& address);

// ADDRESS/LENGTH, the address written as appendAddress writes it.
void appendPrefix(std::string& out, const Prefix& prefix);

// FIRST-LAST, both written as appendAddress writes them.
void appendRange(std::string& out, const Range& range);

// An address's bits as appendDecimal and appendBinary write them.
void appendIpv4Decimal(std::string& out, Ipv4 address);
void appendIpv6Decimal(std::string& out, Ipv6 address);
void appendIpv4Binary(std::string& out, Ipv4 address);
void appendIpv6Binary(std::string& out, Ipv6 address);

// The range a prefix covers, its host bits ignored, as appendRange writes
// it: 192.168.1.77/24 is 192.168.1.0-192.168.1.255.
void appendPrefixRange(std::string& out, const Prefix& prefix);

// The fewest prefixes that cover a range exactly, in order, each as
// appendPrefix writes it, one blank between two.
void appendCoveringPrefixes(std::string& out, const Range& range);

// An IPv4 prefix length (0 to 32) as its netmask, a dotted quad.
void appendIpv4Netmask(std::string& out, int length);

// A prefix length in decimal.
void appendPrefixLength(std::string& out, int length);

// How many addresses a range holds, in decimal: 1 to 2^128. The whole
// IPv6 space holds one more than the largest Uint128.
void appendRangeSize(std::string& out, const Range& range);

template <typename Value>
std::string textOf(void (*append)(std::string&, Value), Value value) {
  std::string out;
  append(out, value);
  return out;
}

// The overloads that take a reference, and the width of a binary text.
std::string textOf(void (*append)(std::string&, const Address&), const Address& address);
std::string textOf(void (*append)(std::string&, const Prefix&), const Prefix& prefix);
std::string textOf(void (*append)(std::string&, const Range&), const Range& range);
std::string binaryText(Uint128 value, int width);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_WRITE_TEXT_H
