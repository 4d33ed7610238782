// Where an address is and which network holds it, as show says it: the
// fields that MaxMind DB files give an address, after what it is.
#ifndef IPCONV_SHOW_GEO_FIELDS_H
#define IPCONV_SHOW_GEO_FIELDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "address/address.h"
#include "geo/database.h"
#include "show/show_field.h"

namespace ipconv {

// The databases a run reads and the values it asks of them beyond the
// usual ones. Each field comes from the first database that has it, so
// that a City or Country database and an ASN one answer together.
struct ShowGeo {
  std::vector<const GeoDatabase*> databases;
  // Lookup paths in mmdblookup's words ("location latitude"), each the
  // label of its text line and its name in "db_values"; kept for the run,
  // since the fields point into them.
  std::vector<std::string> paths;
};

// A database that was broken where an address's look-up went: the
// address gets nothing from it, and the face says why.
struct ShowGeoFault {
  std::size_t database = 0;  // its index in ShowGeo::databases
  std::string message;
};

// The fields for `prefix`: a prefix is looked up by its first address, an
// IPv4-mapped or NAT64 address by the IPv4 address it carries where a
// database holds that, and by itself otherwise; "db_address" and
// "db_via" say so whenever the record is not the address's own. An
// address that no database holds gets no field at all.
void addGeoFields(std::vector<ShowField>& fields, const ShowGeo& geo, const Prefix& prefix,
                  bool hasLength, std::vector<ShowGeoFault>& faults);

}  // namespace ipconv

#endif  // IPCONV_SHOW_GEO_FIELDS_H
