// What `ipconv show` says about one address or prefix: a list of fields,
// each with the label of its text line and the key of its JSON member.
#ifndef IPCONV_SHOW_SHOW_FIELDS_H
#define IPCONV_SHOW_SHOW_FIELDS_H

#include <string>
#include <string_view>
#include <vector>

#include "address/result.h"

namespace ipconv {

struct ShowField {
  std::string_view label;  // in the text lines; empty for a JSON member only
  std::string_view key;    // in the JSON object; empty for a text line only
  std::string text;
  // The text is already JSON (an array or object) and is written as it
  // stands, not as a string; such a field is a JSON member only.
  bool raw = false;
};

// Every form of an IPv4 or IPv6 address in any standard spelling; for a
// prefix (ADDRESS/LENGTH), every form of its address as written, then its
// network: mask, ends, hosts and counts.
Result<std::vector<ShowField>> showFields(std::string_view input);

}  // namespace ipconv

#endif  // IPCONV_SHOW_SHOW_FIELDS_H
