/*
 * Turns the record a look-up found into a fixed set of fields: country, continent, city, region
 * and AS. Databases keep the same fact under different keys, so each field has a list of paths,
 * tried in order until one gives a usable value. A single RecordReader serves all the reads of one
 * record and gathers their faults, which readFields checks once at the end. The look-up functions
 * feed readFields from an address, and run it a second time for an IPv4 address carried inside an
 * IPv6 one.
 */
#include "geo/fields.h"

#include <maxminddb.h>

#include <array>
#include <string_view>

#include "address/carried_ipv4.h"
#include "geo/text.h"

namespace ipconv {

namespace {

using Path = std::array<const char*, 4>;  // up to three words and the null

// One field's reading: the value at the first of its paths that the record
// has, as MMDB_aget_value finds it.
class RecordReader {
 public:
  // The entry refers to the database's own handle, so the database must outlive the reader.
  RecordReader(const GeoDatabase& database, std::uint32_t offset)
      : entry_{const_cast<MMDB_s*>(&database.handle()), offset} {}

  // The data at `path`, or nothing; a broken data section sets fault.
  std::optional<MMDB_entry_data_s> at(const Path& path) {
    MMDB_entry_data_s data{};
    const int status = MMDB_aget_value(&entry_, &data, path.data());
    if (status == MMDB_SUCCESS) {
      if (data.has_data) {
        return data;
      }
      return std::nullopt;
    }
    // These two statuses mean only that the record is shaped otherwise, as when "country" holds a
    // plain string and the path goes on to "iso_code". Any other status is kept as the fault, and
    // the first one stays.
    if (status != MMDB_LOOKUP_PATH_DOES_NOT_MATCH_DATA_ERROR &&
        status != MMDB_INVALID_LOOKUP_PATH_ERROR && fault.empty()) {
      fault = MMDB_strerror(status);
    }
    return std::nullopt;
  }

  // The view points into the mapped database and is not null-terminated, so its length must go
  // with it. A value of another type counts as absent, which lets a caller try its next path.
  std::optional<std::string_view> string(const Path& path) {
    const std::optional<MMDB_entry_data_s> data = at(path);
    if (!data || data->type != MMDB_DATA_TYPE_UTF8_STRING) {
      return std::nullopt;
    }
    return std::string_view(data->utf8_string, data->data_size);
  }

  std::string fault;

 private:
  MMDB_entry_s entry_;
};

// ASCII capitals only: "DE" is a code, "de" and "Germany" are not.
bool isCode(std::string_view text) {
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

// A string field from the first path that has one.
template <std::size_t N>
std::string firstString(RecordReader& reader, const std::array<Path, N>& paths) {
  for (const Path& path : paths) {
    if (const std::optional<std::string_view> text = reader.string(path)) {
      return cleanText(*text);
    }
  }
  return {};
}

// A code or a name under a key that publishers use for either.
std::string codeOrName(RecordReader& reader, const char* key, bool wantCode) {
  const std::optional<std::string_view> text = reader.string(Path{key, nullptr});
  // One key thus fills just one of two fields: "DE" answers the call that wants a code, "Germany"
  // the one that wants a name.
  if (text && isCode(*text) == wantCode) {
    return cleanText(*text);
  }
  return {};
}

// Gives the number only if it fits 32 bits; a negative, larger or malformed value gives nothing.
std::optional<std::uint32_t> asNumberOf(const MMDB_entry_data_s& data) {
  switch (data.type) {
    case MMDB_DATA_TYPE_UINT16:
      return data.uint16;
    case MMDB_DATA_TYPE_UINT32:
      return data.uint32;
    case MMDB_DATA_TYPE_INT32:
      if (data.int32 >= 0) {
        return static_cast<std::uint32_t>(data.int32);
      }
      return std::nullopt;
    case MMDB_DATA_TYPE_UINT64:
      if (data.uint64 <= 0xFFFFFFFFU) {
        return static_cast<std::uint32_t>(data.uint64);
      }
      return std::nullopt;
    case MMDB_DATA_TYPE_UTF8_STRING: {
      // "AS3320", as IPinfo writes it; digits alone too.
      std::string_view text(data.utf8_string, data.data_size);
      // A bare "AS" keeps its letters and then fails the digit check below.
      if (text.size() > 2 && (text[0] == 'A' || text[0] == 'a') &&
          (text[1] == 'S' || text[1] == 's')) {
        text.remove_prefix(2);
      }
      // Ten digits are enough for 4294967295 and keep the 64-bit sum from overflowing.
      if (text.empty() || text.size() > 10) {
        return std::nullopt;
      }
      std::uint64_t value = 0;
      for (const char c : text) {
        if (c < '0' || c > '9') {
          return std::nullopt;
        }
        value = value * 10U + static_cast<std::uint64_t>(c - '0');
      }
      // Ten digits can still reach 9999999999.
      if (value > 0xFFFFFFFFU) {
        return std::nullopt;
      }
      return static_cast<std::uint32_t>(value);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

GeoAnswer readFields(const GeoDatabase& database, const GeoRecord& record) {
  GeoAnswer answer;
  answer.status = record.status;
  answer.network = record.network;
  answer.fault = record.fault;
  if (record.status != GeoStatus::kFound) {
    return answer;
  }
  RecordReader reader(database, record.offset);
  GeoFields& fields = answer.fields;

  fields.countryCode = firstString(reader, std::array<Path, 2>{Path{"country", "iso_code", nullptr},
                                                               Path{"country_code", nullptr}});
  if (fields.countryCode.empty()) {
    fields.countryCode = codeOrName(reader, "country", true);
  }
  fields.countryName = firstString(
      reader,
      std::array<Path, 2>{Path{"country", "names", "en", nullptr}, Path{"country_name", nullptr}});
  if (fields.countryName.empty()) {
    fields.countryName = codeOrName(reader, "country", false);
  }
  fields.continentCode = firstString(reader, std::array<Path, 2>{Path{"continent", "code", nullptr},
                                                                 Path{"continent_code", nullptr}});
  if (fields.continentCode.empty()) {
    fields.continentCode = codeOrName(reader, "continent", true);
  }
  // The bare "city" key comes last; where it holds a map, string() passes over it.
  fields.city =
      firstString(reader, std::array<Path, 3>{Path{"city", "names", "en", nullptr},
                                              Path{"city_name", nullptr}, Path{"city", nullptr}});
  // "0" is an array index: the first subdivision listed.
  fields.region =
      firstString(reader, std::array<Path, 2>{Path{"subdivisions", "0", "iso_code", nullptr},
                                              Path{"region_code", nullptr}});
  for (const Path& path : {Path{"autonomous_system_number", nullptr}, Path{"asn", nullptr}}) {
    if (const std::optional<MMDB_entry_data_s> data = reader.at(path)) {
      // A value that is present but unusable leaves this empty, and the next key is tried.
      fields.asNumber = asNumberOf(*data);
      if (fields.asNumber) {
        break;
      }
    }
  }
  fields.asOrganization =
      firstString(reader, std::array<Path, 2>{Path{"autonomous_system_organization", nullptr},
                                              Path{"as_name", nullptr}});

  // One broken read discards every field, including those already read, so a fault never comes
  // with partial data. The network is kept, as it came from the tree and not from the record.
  if (!reader.fault.empty()) {
    GeoAnswer broken;
    broken.status = GeoStatus::kFault;
    broken.network = record.network;
    broken.fault = "the record at data offset " + std::to_string(record.offset) +
                   " is broken: " + reader.fault;
    return broken;
  }
  return answer;
}

GeoAnswer lookupFields(const GeoDatabase& database, const Address& address) {
  return readFields(database, database.lookup(address));
}

GeoLookup lookupWithCarried(const GeoDatabase& database, const Address& address) {
  GeoLookup lookup;
  lookup.self = lookupFields(database, address);
  if (address.is4()) {
    return lookup;
  }
  if (const std::optional<Ipv4> mapped = mappedIpv4(address.v6())) {
    lookup.carrier = GeoCarrier::kMapped;
    lookup.carried = *mapped;
  } else if (const std::optional<Ipv4> nat64 = nat64Ipv4(address.v6())) {
    lookup.carrier = GeoCarrier::kNat64;
    lookup.carried = *nat64;
  } else {
    return lookup;
  }
  lookup.ofCarried = lookupFields(database, lookup.carried);
  return lookup;
}

// Runs of blanks and tabs separate words and never yield empty ones; an empty path gives no words.
// There is no quoting, so a key with a space in it cannot be written.
std::vector<std::string> lookupPathWords(const std::string& path) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : path) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    } else {
      word += c;
    }
  }
  if (!word.empty()) {
    words.push_back(word);
  }
  return words;
}

}  // namespace ipconv
