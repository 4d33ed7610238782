// One field of what `ipconv show` says, the values it may hold besides a
// text, and every key that a field can have: what the fields are made of,
// for the code that finds them and the formats that write them.
#ifndef IPCONV_SHOW_SHOW_FIELD_H
#define IPCONV_SHOW_SHOW_FIELD_H

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "address/address.h"
#include "address/address_type.h"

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

}  // namespace ipconv

#endif  // IPCONV_SHOW_SHOW_FIELD_H
