// What the commands that read MaxMind DB files share: the database opened
// before any input is read, and the lists of countries and AS numbers
// their options take.
#ifndef IPCONV_CONSOLE_GEO_COMMAND_H
#define IPCONV_CONSOLE_GEO_COMMAND_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/database.h"
#include "geo/networks.h"
#include "options.h"

namespace ipconv {

// The database at `path`, or null after "ipconv: PATH: why" on `err`: the
// caller ends the run with kUsageError before reading any input.
std::unique_ptr<GeoDatabase> openDatabase(const std::string& path, std::ostream& err);

// GeoDatabase::open's refusal with the file's name as diagnostics show
// names: no byte of it can drive the terminal.
std::string openFailure(const std::string& path, std::string_view error);

// "DE,at": country codes, two ASCII letters each, upper-cased; nullopt for
// anything else, an empty item among them.
std::optional<std::vector<std::string>> countryCodes(std::string_view text);

// "3320,AS64496": AS numbers, with or without "AS", up to 4294967295.
std::optional<std::vector<std::uint32_t>> asNumbers(std::string_view text);

// --db FILE and every --country and --asn among `words`, their lists
// joined (the table has checked each). Returns how many --db were given;
// `database` is the last.
std::size_t readDatabaseSelection(const CommandWords& words, std::string& database,
                                  GeoSelection& selection);

// The option tables' checks of those lists and of enrich's --columns.
std::string checkCountryCodes(std::string_view value);
std::string checkAsNumbers(std::string_view value);
std::string checkEnrichColumns(std::string_view value);
std::string checkLookupPath(std::string_view value);

// enrich's column names, in the order of its Column values.
inline constexpr std::string_view kEnrichColumns[] = {
    "country", "country_name", "continent", "city", "region", "asn", "as_org", "network"};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_GEO_COMMAND_H
