// Values of a database written as text: the layer's own, not public.
//
// A database is data from elsewhere, and its strings go into tab-separated
// rows and terminals: so every text given out is valid UTF-8 with no
// control character, whatever the file holds.
#ifndef IPCONV_GEO_TEXT_H
#define IPCONV_GEO_TEXT_H

#include <maxminddb.h>

#include <string>
#include <string_view>

namespace ipconv {

// The bytes with each invalid UTF-8 sequence and each control character
// (C0, DEL) replaced by U+FFFD.
std::string cleanText(std::string_view bytes);

// One value as text into `text`: a string cleaned, a number in decimal
// (floating-point ones in their shortest exact form), a boolean as
// true/false, bytes in hexadecimal, a map or an array as JSON. False, with
// `fault` set, where the data section is broken below the value.
bool valueText(const MMDB_s& mmdb, const MMDB_entry_data_s& data, std::string& text,
               std::string& fault);

}  // namespace ipconv

#endif  // IPCONV_GEO_TEXT_H
