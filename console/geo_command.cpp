/*
 * Turns the text of database options into values that commands can use, and opens the database.
 * One splitter cuts the comma-separated lists, and the parsers built on it refuse the whole list
 * when one item is wrong. The country and AS number checks run these same parsers and return an
 * empty string for a good value, else the problem. Reading the selection later parses again and
 * relies on the values having passed.
 */
#include "geo_command.h"

#include <ostream>

#include "diagnostics.h"

namespace ipconv {
namespace {

// The items of a comma-separated list, or nullopt when one is empty.
std::optional<std::vector<std::string_view>> items(std::string_view text) {
  // The views point into the caller's text, which has to outlive them.
  std::vector<std::string_view> out;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // A comma at the end leaves an empty last item, so "DE," is refused like "DE,,AT" and an empty
    // text.
    if (item.empty()) {
      return std::nullopt;
    }
    out.push_back(item);
    if (comma == std::string_view::npos) {
      return out;
    }
    text.remove_prefix(comma + 1);
  }
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string openFailure(const std::string& path, std::string_view error) {
  // When the error starts with the path, only that part is swapped for its label and the reason
  // after it stays.
  if (error.substr(0, path.size()) == path) {
    error.remove_prefix(path.size());
    return fileLabel(path) + std::string(error);
  }
  return std::string(error);
}

std::unique_ptr<GeoDatabase> openDatabase(const std::string& path, std::ostream& err) {
  GeoOpened opened = GeoDatabase::open(path);
  if (!opened.database) {
    err << "ipconv: " << openFailure(path, opened.error) << '\n';
  }
  return std::move(opened.database);
}

std::optional<std::vector<std::string>> countryCodes(std::string_view text) {
  const auto list = items(text);
  if (!list) {
    return std::nullopt;
  }
  std::vector<std::string> codes;
  for (const std::string_view item : *list) {
    if (item.size() != 2 || !isLetter(item[0]) || !isLetter(item[1])) {
      return std::nullopt;
    }
    std::string code(item);
    for (char& c : code) {
      // Only ASCII letters get here, so anything from 'a' up is lower case: 'd' gives 100 - 97 +
      // 65 = 68, which is 'D'.
      c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    }
    codes.push_back(code);
  }
  return codes;
}

std::optional<std::vector<std::uint32_t>> asNumbers(std::string_view text) {
  const auto list = items(text);
  if (!list) {
    return std::nullopt;
  }
  std::vector<std::uint32_t> numbers;
  for (std::string_view item : *list) {
    // A bare "AS" is too short to lose its prefix and fails at the digit test below.
    if (item.size() > 2 && (item[0] == 'A' || item[0] == 'a') &&
        (item[1] == 'S' || item[1] == 's')) {
      item.remove_prefix(2);
    }
    // Ten digits make at most 9999999999, which 64 bits hold, so the sum cannot wrap before the
    // range test. Leading zeros count towards the ten.
    if (item.empty() || item.size() > 10) {
      return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : item) {
      if (c < '0' || c > '9') {
        return std::nullopt;
      }
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFU) {
      return std::nullopt;
    }
    numbers.push_back(static_cast<std::uint32_t>(number));
  }
  return numbers;
}

std::string checkCountryCodes(std::string_view value) {
  return countryCodes(value) ? std::string()
                             : std::string("not a list of two-letter country codes (DE,AT)");
}

std::string checkAsNumbers(std::string_view value) {
  return asNumbers(value) ? std::string() : std::string("not a list of AS numbers (3320,AS64496)");
}

std::string checkEnrichColumns(std::string_view value) {
  const auto list = items(value);
  // A list that did not split is unknown from the start, and the loop then has nothing to visit.
  // Names match exactly, case included, and repeats pass.
  bool known = list.has_value();
  for (const std::string_view name : list.value_or(std::vector<std::string_view>{})) {
    bool found = false;
    for (const std::string_view column : kEnrichColumns) {
      found = found || column == name;
    }
    known = known && found;
  }
  return known ? std::string()
               : std::string(
                     "not a list of columns (country, country_name, continent, city, region, "
                     "asn, as_org, network)");
}

// An empty path would name the whole record, which --db-path is not for.
std::string checkLookupPath(std::string_view value) {
  return value.find_first_not_of(" \t") == std::string_view::npos
             ? std::string("not a lookup path (words such as 'country names en')")
             : std::string();
}

std::size_t readDatabaseSelection(const CommandWords& words, std::string& database,
                                  GeoSelection& selection) {
  std::size_t databases = 0;
  for (const CommandWords::Given& given : words.options) {
    if (given.option->name == "--db") {
      ++databases;
      database = given.value;
    } else if (given.option->name == "--country") {
      const auto codes = countryCodes(given.value).value_or(std::vector<std::string>{});
      // Repeated options add to the list, duplicates kept, whereas a repeated --db replaces the
      // one before.
      selection.countries.insert(selection.countries.end(), codes.begin(), codes.end());
    } else if (given.option->name == "--asn") {
      const auto numbers = asNumbers(given.value).value_or(std::vector<std::uint32_t>{});
      selection.asNumbers.insert(selection.asNumbers.end(), numbers.begin(), numbers.end());
    }
  }
  return databases;
}

}  // namespace ipconv
