#include "show/geo_fields.h"

#include <optional>
#include <string_view>
#include <utility>

#include "address/network.h"
#include "address/write_text.h"
#include "geo/fields.h"

namespace ipconv {
namespace {

// What one database answers for the address: its record for the IPv4
// address carried where it holds that, else for the address itself.
struct Held {
  const GeoDatabase* database = nullptr;
  GeoAnswer answer;
  Address looked;
  GeoCarrier carrier = GeoCarrier::kNone;
};

std::optional<Held> heldBy(const GeoDatabase& database, const Address& address,
                           std::string& fault) {
  GeoLookup lookup = lookupWithCarried(database, address);
  if (lookup.carrier != GeoCarrier::kNone && lookup.ofCarried.status == GeoStatus::kFound) {
    return Held{&database, std::move(lookup.ofCarried), Address{lookup.carried}, lookup.carrier};
  }
  if (lookup.self.status == GeoStatus::kFound) {
    return Held{&database, std::move(lookup.self), address, GeoCarrier::kNone};
  }
  if (lookup.self.status == GeoStatus::kFault) {
    fault = lookup.self.fault;
  } else if (lookup.ofCarried.status == GeoStatus::kFault) {
    fault = lookup.ofCarried.fault;
  }
  return std::nullopt;
}

// The first non-empty value of a field among the databases that hold the
// address, in the order they were given.
template <typename Get>
std::string firstOf(const std::vector<Held>& held, Get get) {
  for (const Held& each : held) {
    const std::string& text = get(each.answer.fields);
    if (!text.empty()) {
      return text;
    }
  }
  return {};
}

void addWhichAddress(std::vector<ShowField>& fields, const Held& held, bool first) {
  if (!first && held.carrier == GeoCarrier::kNone) {
    return;
  }
  std::string via;
  std::string why;
  if (first) {
    via = "first";
    why = held.carrier == GeoCarrier::kNone ? "the prefix's first address"
                                            : "the IPv4 address the prefix's first address carries";
  } else {
    why = "the IPv4 address it carries";
  }
  if (held.carrier != GeoCarrier::kNone) {
    const bool mapped = held.carrier == GeoCarrier::kMapped;
    via += via.empty() ? "" : ",";
    via += mapped ? "mapped" : "nat64";
    why += mapped ? ", mapped" : ", NAT64";
  }
  const std::string looked = textOf(appendAddress, held.looked);
  fields.push_back({"DB address", "", looked + " (" + why + ")"});
  fields.push_back({"", "db_address", looked});
  fields.push_back({"", "db_via", std::move(via)});
}

void addPlaceFields(std::vector<ShowField>& fields, const std::vector<Held>& held) {
  const std::string code =
      firstOf(held, [](const GeoFields& f) -> const std::string& { return f.countryCode; });
  const std::string name =
      firstOf(held, [](const GeoFields& f) -> const std::string& { return f.countryName; });
  if (!code.empty() || !name.empty()) {
    fields.push_back(
        {"Country", "", code + (code.empty() || name.empty() ? "" : " ") + name, true});
    if (!code.empty()) {
      fields.push_back({"", "country", code, true});
    }
    if (!name.empty()) {
      fields.push_back({"", "country_name", name, true});
    }
  }
  const auto add = [&fields](std::string_view label, std::string_view key, std::string text) {
    if (!text.empty()) {
      fields.push_back({label, key, std::move(text), true});
    }
  };
  add("Continent", "continent",
      firstOf(held, [](const GeoFields& f) -> const std::string& { return f.continentCode; }));
  add("Region", "region",
      firstOf(held, [](const GeoFields& f) -> const std::string& { return f.region; }));
  add("City", "city",
      firstOf(held, [](const GeoFields& f) -> const std::string& { return f.city; }));
}

void addAsFields(std::vector<ShowField>& fields, const std::vector<Held>& held) {
  std::optional<std::uint32_t> number;
  for (const Held& each : held) {
    if (each.answer.fields.asNumber) {
      number = each.answer.fields.asNumber;
      break;
    }
  }
  const std::string organization =
      firstOf(held, [](const GeoFields& f) -> const std::string& { return f.asOrganization; });
  if (!number && organization.empty()) {
    return;
  }
  std::string text;
  if (number) {
    text = "AS" + std::to_string(*number);
  }
  if (!organization.empty()) {
    text += text.empty() ? "" : " ";
    text += organization;
  }
  fields.push_back({"AS", "", std::move(text), true});
  if (number) {
    fields.push_back({"", "asn", std::to_string(*number)});
  }
  if (!organization.empty()) {
    fields.push_back({"", "as_org", organization, true});
  }
}

// A fault of `database`'s, under its number among the asked databases.
void addFault(std::vector<ShowGeoFault>& faults, const ShowGeo& geo, const GeoDatabase* database,
              const std::string& fault) {
  for (std::size_t i = 0; i < geo.databases.size(); ++i) {
    if (geo.databases[i] == database) {
      faults.push_back({i, fault});
    }
  }
}

// Each asked path from the first database whose record has it: a line of
// its own in the text, a member of the "db_values" object in JSON, where
// a map or an array stands as the JSON it is and anything else as a string.
void addPathFields(std::vector<ShowField>& fields, const ShowGeo& geo,
                   const std::vector<Held>& held, std::vector<ShowGeoFault>& faults) {
  std::vector<ShowPathValue> values;
  for (const std::string& path : geo.paths) {
    const std::vector<std::string> words = lookupPathWords(path);
    for (const Held& each : held) {
      GeoValue value = each.database->value(each.database->lookup(each.looked), words);
      if (value.status == GeoStatus::kFault) {
        addFault(faults, geo, each.database, value.fault);
      }
      if (value.status != GeoStatus::kFound) {
        continue;
      }
      fields.push_back({path, "", value.text, true});
      values.push_back({path, std::move(value.text), value.json});
      break;
    }
  }
  if (!values.empty()) {
    fields.push_back({"", "db_values", {}, false, std::move(values)});
  }
}

}  // namespace

void addGeoFields(std::vector<ShowField>& fields, const ShowGeo& geo, const Prefix& prefix,
                  bool hasLength, std::vector<ShowGeoFault>& faults) {
  const Address address = hasLength ? rangeOf(prefix).first : prefix.address;
  std::vector<Held> held;
  for (std::size_t i = 0; i < geo.databases.size(); ++i) {
    std::string fault;
    if (std::optional<Held> answer = heldBy(*geo.databases[i], address, fault)) {
      held.push_back(std::move(*answer));
    } else if (!fault.empty()) {
      faults.push_back({i, std::move(fault)});
    }
  }
  if (held.empty()) {
    return;
  }
  // The network and the address looked up are the first database's that
  // holds the address; the values each from the first that has them.
  addWhichAddress(fields, held.front(), hasLength);
  addPlaceFields(fields, held);
  addAsFields(fields, held);
  const std::string network = textOf(appendPrefix, held.front().answer.network);
  fields.push_back({"DB network", "db_network", network});
  addPathFields(fields, geo, held, faults);
}

}  // namespace ipconv
