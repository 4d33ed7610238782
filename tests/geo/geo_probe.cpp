// The geo layer driven from a script, so that tests/geo/geo_oracle_test.py
// can hold every value it reads to Python's maxminddb.
//
//   geo_probe DB open                 "ok", or the refusal and status 2
//   geo_probe DB lookup               one line per address read from stdin:
//                                     ADDRESS, status, network, the fields,
//                                     carrier and the carried address's line
//   geo_probe DB path WORD...         ADDRESS, status and the value at the path
//   geo_probe DB networks             every network and its record's fields
//   geo_probe DB select CC,.. N,..    the aggregated networks selected ("-"
//                                     for an empty list)
#include <iostream>
#include <string>
#include <vector>

#include "address/address.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "geo/database.h"
#include "geo/fields.h"
#include "geo/networks.h"

namespace {

using ipconv::GeoAnswer;
using ipconv::GeoStatus;

// Covers the listed statuses without a default, so a compiler that checks switches can point out a
// new enumerator; the "?" is reached only by a value outside the list.
const char* statusWord(GeoStatus status) {
  switch (status) {
    case GeoStatus::kFound:
      return "found";
    case GeoStatus::kNotHeld:
      return "none";
    case GeoStatus::kFault:
      return "fault";
  }
  return "?";
}

// Builds nine tab-separated columns: status, network, five texts, AS number and AS organization. A
// missing value leaves its column empty but keeps its tab, so positions hold; a fault adds its
// message as a tenth.
std::string answerText(const GeoAnswer& answer) {
  std::string out = statusWord(answer.status);
  out += '\t';
  // An address not held may still come with a network, which is then printed. Only length 0
  // together with kNotHeld leaves the column empty; a found /0 network is still written.
  if (answer.status != GeoStatus::kNotHeld || answer.network.length != 0) {
    ipconv::appendPrefix(out, answer.network);
  }
  const ipconv::GeoFields& fields = answer.fields;
  for (const std::string* text : {&fields.countryCode, &fields.countryName, &fields.continentCode,
                                  &fields.city, &fields.region}) {
    out += '\t';
    out += *text;
  }
  out += '\t';
  // Tests whether a number is present, not its value, so an absent one gives an empty column and
  // not 0.
  if (fields.asNumber) {
    out += std::to_string(*fields.asNumber);
  }
  out += '\t';
  out += fields.asOrganization;
  if (answer.status == GeoStatus::kFault) {
    out += '\t';
    out += answer.fault;
  }
  return out;
}

// Empty items are dropped: "US,,DE" gives US and DE, and "-" gives an empty list.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  if (text == "-") {
    return items;
  }
  std::string item;
  // The added comma closes the last item, which would otherwise never be pushed.
  for (const char c : text + ",") {
    if (c == ',') {
      if (!item.empty()) {
        items.push_back(item);
      }
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 3) {
    std::cerr << "usage: geo_probe DB open|lookup|path|networks|select ...\n";
    return 2;
  }
  ipconv::GeoOpened opened = ipconv::GeoDatabase::open(argv[1]);
  // The refusal goes to standard output, where the script reads results, while the usage text goes
  // to standard error; both end with status 2.
  if (!opened.database) {
    std::cout << opened.error << '\n';
    return 2;
  }
  // Borrowed from opened, which must stay alive as long as the database is used.
  const ipconv::GeoDatabase& database = *opened.database;
  const std::string verb = argv[2];
  if (verb == "open") {
    std::cout << "ok " << database.metadata().ipVersion << ' ' << database.metadata().databaseType
              << '\n';
    return 0;
  }
  if (verb == "networks") {
    // Rows are printed during the walk, so a fault line can follow rows already written; status 1
    // marks the listing as incomplete.
    const std::string fault = database.forEachNetwork(
        [&database](const ipconv::Prefix& network, const ipconv::GeoRecord& record) {
          std::cout << ipconv::textOf(ipconv::appendPrefix, network) << '\t'
                    << answerText(ipconv::readFields(database, record)) << '\n';
        });
    if (!fault.empty()) {
      std::cout << "fault\t" << fault << '\n';
      return 1;
    }
    return 0;
  }
  if (verb == "select" && argc == 5) {
    ipconv::GeoSelection selection;
    selection.countries = splitList(argv[3]);
    for (const std::string& number : splitList(argv[4])) {
      selection.asNumbers.push_back(static_cast<std::uint32_t>(std::stoul(number)));
    }
    const ipconv::GeoNetworks networks = ipconv::selectNetworks(database, selection);
    // Checked before anything is printed, so a fault here comes without a partial list.
    if (!networks.fault.empty()) {
      std::cout << "fault\t" << networks.fault << '\n';
      return 1;
    }
    networks.set.forEachPrefix([](const ipconv::Prefix& prefix) {
      std::cout << ipconv::textOf(ipconv::appendPrefix, prefix) << '\n';
    });
    return 0;
  }
  // Each remaining argument is one step of the path. With none, both ends are argv + 3 and the
  // path is empty, which the argc check above makes valid.
  const std::vector<std::string> path(argv + 3, argv + argc);
  std::string line;
  while (std::getline(std::cin, line)) {
    const ipconv::Result<ipconv::Address> address = ipconv::readAddress(line);
    if (!address) {
      // The line is echoed and reading goes on, so answers stay in step with the input.
      std::cout << line << "\tunreadable\n";
      continue;
    }
    if (verb == "path") {
      const ipconv::GeoValue value = database.value(database.lookup(address.value()), path);
      std::cout << line << '\t' << statusWord(value.status) << '\t'
                << (value.status == GeoStatus::kFault ? value.fault : value.text) << '\n';
      continue;
    }
    const ipconv::GeoLookup lookup = ipconv::lookupWithCarried(database, address.value());
    std::cout << line << '\t' << answerText(lookup.self);
    // The carried part follows the address's own columns, nine or, after a fault, ten, so it is
    // found by its "carried:" mark and not by a fixed position.
    if (lookup.carrier != ipconv::GeoCarrier::kNone) {
      std::cout << "\tcarried:"
                << (lookup.carrier == ipconv::GeoCarrier::kMapped ? "mapped" : "nat64") << ' '
                << ipconv::textOf(ipconv::appendAddress, ipconv::Address{lookup.carried}) << '\t'
                << answerText(lookup.ofCarried);
    }
    std::cout << '\n';
  }
  return 0;
}
