/*
 * Walks a database's networks and gathers the ranges of those whose record matches the selection.
 * The verdict on a record is kept by its offset, so the networks that share it cost one hash
 * lookup each. Faults don't stop the gathering here: the first record fault is remembered while
 * the walk goes on.
 */
#include "geo/networks.h"

#include <algorithm>
#include <unordered_map>

#include "geo/fields.h"

namespace ipconv {

namespace {

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace

GeoNetworks selectNetworks(const GeoDatabase& database, const GeoSelection& selection) {
  std::vector<std::string> countries;
  countries.reserve(selection.countries.size());
  for (const std::string& country : selection.countries) {
    countries.push_back(upper(country));
  }
  GeoNetworks out;
  // Most networks share a few thousand records: each record is read once.
  std::unordered_map<std::uint32_t, bool> selected;
  std::string fault;
  const std::string treeFault =
      database.forEachNetwork([&](const Prefix& network, const GeoRecord& record) {
        // False is stored before the record is read, so a broken record stays unselected and later
        // networks that share it are passed over without another read.
        auto [place, isNew] = selected.try_emplace(record.offset, false);
        if (isNew) {
          const GeoAnswer answer = readFields(database, record);
          if (answer.status == GeoStatus::kFault) {
            if (fault.empty()) {
              fault = answer.fault;
            }
            return;
          }
          const GeoFields& fields = answer.fields;
          // An empty code means that the record has none; without this test, an empty string in
          // the selection would match it.
          place->second =
              (!fields.countryCode.empty() &&
               std::find(countries.begin(), countries.end(), upper(fields.countryCode)) !=
                   countries.end()) ||
              (fields.asNumber && std::find(selection.asNumbers.begin(), selection.asNumbers.end(),
                                            *fields.asNumber) != selection.asNumbers.end());
        }
        if (place->second) {
          out.set.add(rangeOf(network));
        }
      });
  out.fault = !treeFault.empty() ? treeFault : fault;
  out.set.merge();
  return out;
}

}  // namespace ipconv
