// Every form of one address at once, for `ipconv show`.
#ifndef IPCONV_CONVERT_ADDRESS_FORMS_H
#define IPCONV_CONVERT_ADDRESS_FORMS_H

#include <string>
#include <string_view>
#include <vector>

#include "convert/address_convert.h"
#include "convert/result.h"

namespace ipconv {

// The recommended short text of RFC 5952: lower case, no leading zeros, the
// longest run of two or more zero groups (the first of equals) as "::", and
// an IPv4-mapped address with its last 32 bits as a dotted quad.
std::string shortIpv6Text(const Ipv6Groups& groups);

struct AddressForm {
  std::string_view label;
  std::string text;
};

// An IPv4 text gives its mapped, 6to4, decimal and binary forms; an IPv6
// text its full, short, decimal and binary forms, and the IPv4 address it
// carries when it is a mapped or 6to4 text that entries 2 and 4 accept. A
// text that is neither is refused with the IPv4 message when it holds no
// ':', else with the IPv6 one.
Result<std::vector<AddressForm>> addressForms(std::string_view text);

}  // namespace ipconv

#endif  // IPCONV_CONVERT_ADDRESS_FORMS_H
