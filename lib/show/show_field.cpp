#include "show/show_field.h"

#include "address/write_text.h"

namespace ipconv {

std::string carriedIpv4Text(const Prefix& ipv4) {
  if (ipv4.length == 32) {
    return textOf(appendAddress, ipv4.address);
  }
  return textOf(appendPrefix, ipv4);
}

// In the order that showFields (show/show_fields.cpp) and addGeoFields
// (show/geo_fields.cpp) add them.
const std::vector<std::string_view> kShowColumns = {
    "input", "version", "address", "full", "short", "zone", "decimal", "hex", "binary", "mac",
    "mapped", "6to4", "ipv4", "ipv4_via", "teredo_server", "teredo_port", "network",
    "prefix_length", "netmask", "wildcard", "broadcast", "first", "last", "host_min", "host_max",
    "addresses", "hosts", "previous", "next", "parent", "ptr", "type", "rfc", "scope", "global",
    "ipv4_type", "ipv4_rfc", "ipv4_global", "carried",
    // What MaxMind DB files hold for the address (show --db).
    "db_address", "db_via", "country", "country_name", "continent", "region", "city", "asn",
    "as_org", "db_network", "db_values", "error"};

}  // namespace ipconv
