// Finding the addresses that stand in a line of free text (a log line, a
// configuration file), for `match` and `anonymize`: each IPv4 dotted quad or IPv6 text, in
// order, with where it stands and its value.
//
// The rule. A piece of the line is an address when
//   1. it reads as a whole with readIpv4 (no ':' in it) or readIpv6 (a
//      ':' in it), the command line's own readings: so leading zeros are
//      decimal as there (010.0.0.1 is 10.0.0.1; 0010.0.0.1 is nothing), a
//      byte above 255 or a fifth hex digit makes no address, and
//   2. neither neighbour could continue it:
//      - before it: no letter, digit or '.'; a ':' only when the address
//        does not itself begin with ':' and the ':' follows no hex digit,
//        '.' or ':' ("ip:10.0.0.1" and "from:2001:db8::1" are found, a
//        tail of a longer colon text is not). A percent escape ('%' and
//        two hex digits) ends the text before it, as the characters of
//        URLs and form fields are written ("%2F%2F203.0.113.7",
//        "root%40203.0.113.7", "ip%3D2001:db8::7"), and no address
//        begins inside one;
//      - after it: no letter or digit; a '.' only when no letter or digit
//        follows it (the full stop of "host 10.0.0.1."), a ':' after an
//        IPv6 text only when no hex digit, '.' or ':' follows it, and a
//        ':' after an IPv4 address or after an IPv6 text that ends in a
//        dotted quad always (a port: 1.2.3.4:80, ::ffff:1.2.3.4:80, since
//        nothing continues an IPv6 text past its dotted tail).
//      - with portAfterDot, also a '.' followed by a port, as tcpdump and
//        BSD netstat write one (203.0.113.7.51234, 2001:db8::7.443): 1 to
//        5 digits, at most 65535, that nothing continues (no letter or
//        digit after them, nor a '.' before one). Version strings then
//        lose their last number too: 1.2.3.4.5 holds 1.2.3.4.
//   Letters are ASCII letters; '_', '-', '/', '%', '[', ']', ',', '=',
//   blanks, bytes above 127 and the rest neither continue nor block.
// Where two pieces that start at the same place both qualify, the longer
// is taken (maximal munch); the rule as it stands never lets two found
// addresses overlap.
//
// Found:
//   1.2.3.4:80 (1.2.3.4), [2001:db8::1]:443 (2001:db8::1), client=10.0.0.1,
//   host 10.0.0.1. (the dot is punctuation), 10.0.0.0/8 (10.0.0.0; the
//   length is not part of the address), 10.0.0.1-10.0.0.9 (both),
//   ::ffff:10.0.0.1 (one IPv6 address, not also 10.0.0.1), cafe::1,
//   010.0.0.1 (ten, as the reading takes it),
//   fe80::1%eth0 (fe80::1: the zone index is not part of the value, which
//   the set's entries never have; the '%' ends the address),
//   [::]:80 and a "::" between blanks (the unspecified address, when it
//   stands alone as any address must), 0:11:22:33:44:55:66:77 (eight
//   groups are an IPv6 text, whatever wrote them).
// Not found:
//   1.2.3.4.5 (no part of it, unless ports after a dot are read),
//   v1.2.3.4, 10.0.0.256, 1.2.3.4.in-addr.arpa, xcafe::1, 00:11:22:33:44:55 (a MAC address: six
//   groups and no "::", and no piece of it reads as IPv6 with its neighbours), 12:34:56,
//   std::string, 1:2:3:4:5:6:7:8:9, :::1.
#ifndef IPCONV_TEXT_ADDRESS_FINDER_H
#define IPCONV_TEXT_ADDRESS_FINDER_H

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/uint128.h"

namespace ipconv {

// How the finder reads what follows an address: see portAfterDot above.
// match keeps the exact rule unless told; anonymize errs on the side of
// privacy, where a false cut is harmless and a leak is not.
struct FinderOptions {
  bool portAfterDot = false;
};

// An address found in a line: line.substr(offset, length) is its text.
struct FoundAddress {
  std::size_t offset = 0;
  std::size_t length = 0;
  Address address;

  friend bool operator==(const FoundAddress& a, const FoundAddress& b) {
    return a.offset == b.offset && a.length == b.length && a.address == b.address;
  }
};

// The addresses of one line, one at a time and in order, so that a caller
// that needs only the first (or only to know of one) stops there. The
// line must outlive the finder.
class AddressFinder {
 public:
  explicit AddressFinder(std::string_view line, FinderOptions options = {})
      : line_(line), options_(options) {}

  // The next address, or nullopt when the line holds no more.
  std::optional<FoundAddress> next();
  // The same into `found`, which is left as it was when there is none.
  bool next(FoundAddress& found);

 private:
  // The address at the line's start, before the line is sifted; the
  // search of the rest of the line.
  bool atStart(FoundAddress& found);
  bool search(FoundAddress& found);

  // The first place from `from` on where an address may have its first
  // '.' or ':', or the line's size when there is none.
  std::size_t nextCandidate(std::size_t from);

  std::string_view line_;
  FinderOptions options_;
  std::size_t at_ = 0;
  // The line is sifted 128 bytes at a time: the places from window_ on
  // that may hold an address's first '.' or ':', one bit each.
  std::size_t window_ = 0;
  Uint128 candidates_ = 0;
  bool sifted_ = false;
};

// Every address of a line, in order.
std::vector<FoundAddress> findAddresses(std::string_view line, FinderOptions options = {});

}  // namespace ipconv

#endif  // IPCONV_TEXT_ADDRESS_FINDER_H
