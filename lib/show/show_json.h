// A field's value as show's JSON gives it, for the command line's JSON
// Lines and table and for the page: the one writer of each structured one.
#ifndef IPCONV_SHOW_SHOW_JSON_H
#define IPCONV_SHOW_SHOW_JSON_H

#include <string>

#include "show/json_string.h"
#include "show/show_field.h"

namespace ipconv {

// A string for a field of one text; for "carried" an array of objects of
// "via", "ipv4", "type", "rfc" (where the type has one) and "global"; for
// "db_values" an object of each path's value, a map or an array as the
// JSON it is. `high` is for the texts not known to be UTF-8.
void appendShowJson(std::string& out, const ShowField& field, HighBytes high);

}  // namespace ipconv

#endif  // IPCONV_SHOW_SHOW_JSON_H
