// What `ipconv show` says about one address or prefix: a list of fields,
// each with the label of its text line and the key of its JSON member.
#ifndef IPCONV_SHOW_SHOW_FIELDS_H
#define IPCONV_SHOW_SHOW_FIELDS_H

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "address/address.h"
#include "address/address_type.h"
#include "address/result.h"
#include "address/standard_reading.h"

namespace ipconv {

// An IPv4 address or prefix that an IPv6 one carries: its carrier, by the
// name JSON's "ipv4_via" gives it ("6to4"), and what it is.
struct ShowCarried {
  std::string_view via;
  Prefix ipv4;  // a /32 for one address
  AddressType type;
};

// A look-up path's value in a database (show --db-path): a map or an array
// as the JSON it is, anything else as a text.
struct ShowPathValue {
  std::string_view path;  // one of ShowGeo::paths
  std::string text;       // valid UTF-8, as the geo layer cleans it
  bool json = false;
};

// A carried address as every format writes it: 10.0.0.1, or the prefix
// 10.0.0.0/8 that a prefix carries.
std::string carriedIpv4Text(const Prefix& ipv4);

// The parts of a field that is more than one text: every carried address,
// or every path that a database has a value for.
using ShowParts =
    std::variant<std::monostate, std::vector<ShowCarried>, std::vector<ShowPathValue>>;

struct ShowField {
  std::string_view label;  // in the text lines; empty for a JSON member only
  std::string_view key;    // in the JSON object; empty for a text line only
  std::string text;        // empty for a field of parts
  // The text is valid UTF-8 (a database's, which the geo layer cleans),
  // and JSON carries it as it is rather than byte by byte.
  bool utf8 = false;
  // Kept as values until a format writes them, each its own way: JSON as
  // an array or an object, a table as one cell (show/show_row.h). Such a
  // field is a JSON member only.
  ShowParts parts{};
};

// Every key that a field can have, in the order the fields come, each a
// column of show's table and a name of its shell assignments; "input",
// the value as it was read, comes first, and "error", a refusal's, last.
extern const std::vector<std::string_view> kShowColumns;

struct ShowGeo;
struct ShowGeoFault;

// What show reads, wherever it is typed: an IPv4 or IPv6 address in any
// standard spelling, an IPv6 one with a zone index (fe80::1%eth0); a
// prefix, ADDRESS/LENGTH or IPv4's ADDRESS/NETMASK (192.168.1.0/
// 255.255.255.0); a range FIRST-LAST that is one prefix, as that prefix;
// a reverse DNS name (1.1.168.192.in-addr.arpa), as the address it
// stands for. A reverse name's is the only reading of a text that ends in
// ".arpa", so such a text is refused as a name.
Result<ZonedPrefix> readShowInput(std::string_view input);

// Every form of what readShowInput reads: for an address, every form of
// it; for a prefix, every form of its address as written, then its
// network: mask, ends, hosts and counts. With `geo`, what its databases
// hold for it last (show/geo_fields.h), and their faults in `geoFaults`.
Result<std::vector<ShowField>> showFields(std::string_view input, const ShowGeo* geo = nullptr,
                                          std::vector<ShowGeoFault>* geoFaults = nullptr);

// Whether a refused text is a decimal number that one conversion would
// read as an IPv4 address (3232235777): a face may point to it.
bool isDecimalIpv4(std::string_view input);

}  // namespace ipconv

#endif  // IPCONV_SHOW_SHOW_FIELDS_H
