// A country or an AS as a list of networks: every network of a database
// whose record names one of the countries or ASes asked, both families,
// gathered into a set that gives them back aggregated. "All networks of
// country X" for a firewall is what these databases are most asked for.
#ifndef IPCONV_GEO_NETWORKS_H
#define IPCONV_GEO_NETWORKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "geo/database.h"
#include "sets/range_sets.h"

namespace ipconv {

// A network is selected when its record's country code is one of
// `countries` (compared without regard to case) or its AS number one of
// `asNumbers`.
struct GeoSelection {
  std::vector<std::string> countries;
  std::vector<std::uint32_t> asNumbers;
};

struct GeoNetworks {
  RangeSet set;       // merged: forEachPrefix gives the aggregated list
  std::string fault;  // a broken tree or record; the set is then not to be used
};

GeoNetworks selectNetworks(const GeoDatabase& database, const GeoSelection& selection);

}  // namespace ipconv

#endif  // IPCONV_GEO_NETWORKS_H
