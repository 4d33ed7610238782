// What `ipconv show` says about one address or prefix: a list of fields
// (show/show_field.h), each with the label of its text line and the key of
// its JSON member.
#ifndef IPCONV_SHOW_SHOW_FIELDS_H
#define IPCONV_SHOW_SHOW_FIELDS_H

#include <string_view>
#include <vector>

#include "address/result.h"
#include "address/standard_reading.h"
#include "show/show_field.h"

namespace ipconv {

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
