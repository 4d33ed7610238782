// The values people ask of an address's record: where it is and which
// network holds it, read from whichever database gives them.
//
// Each field is read from the GeoIP2/GeoLite2 path first, then from the
// paths other publishers use for the same value: DB-IP's lite databases
// follow GeoIP2's; ip-location-db's use country_code; IPinfo's use
// country, continent and asn as plain strings. A plain `country` or
// `continent` string is taken as the code when it is two capital letters
// and as the name otherwise, since publishers use the key for either.
#ifndef IPCONV_GEO_FIELDS_H
#define IPCONV_GEO_FIELDS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "address/address.h"
#include "geo/database.h"

namespace ipconv {

// Empty strings and no AS number where the record has no such value.
struct GeoFields {
  std::string countryCode;    // "DE"
  std::string countryName;    // "Germany", in English
  std::string continentCode;  // "EU"
  std::string city;           // in English
  std::string region;         // the first subdivision's ISO code: "BY"
  std::optional<std::uint32_t> asNumber;
  std::string asOrganization;
};

struct GeoAnswer {
  GeoStatus status = GeoStatus::kNotHeld;
  Prefix network;  // the database's network that holds the address
  GeoFields fields;
  std::string fault;  // kFault: what is broken, for a diagnostic
};

// The fields of a record looked up already.
GeoAnswer readFields(const GeoDatabase& database, const GeoRecord& record);

// Looks the address up and reads its fields.
GeoAnswer lookupFields(const GeoDatabase& database, const Address& address);

// How an address that carries an IPv4 address was looked up.
enum class GeoCarrier : std::uint8_t { kNone, kMapped, kNat64 };

// An address and, for an IPv4-mapped or NAT64 one, the IPv4 address it
// carries, each looked up: a database may hold the IPv4 address and not the
// carrier (a NAT64 prefix is in no country), and a carrier must not hide a
// country.
struct GeoLookup {
  GeoAnswer self;
  GeoCarrier carrier = GeoCarrier::kNone;
  Ipv4 carried;         // when carrier is not kNone
  GeoAnswer ofCarried;  // when carrier is not kNone
};
GeoLookup lookupWithCarried(const GeoDatabase& database, const Address& address);

// mmdblookup's lookup path ("country names en", "subdivisions 0 iso_code")
// split into its words, blanks between them.
std::vector<std::string> lookupPathWords(const std::string& path);

}  // namespace ipconv

#endif  // IPCONV_GEO_FIELDS_H
