// show's keys and its table's columns: every key that a field of any kind
// of address (a database's among them) can have is a column of
// kShowColumns, in the order the fields come, and every column but the
// input's and the error's is some field's key; and the row's cells of the
// fields that hold values rather than a text.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "geo/database.h"
#include "show/geo_fields.h"
#include "show/json_string.h"
#include "show/show_fields.h"
#include "show/show_json.h"
#include "show/show_row.h"

namespace {

using ipconv::kShowColumns;
using ipconv::ShowField;

const std::string kData = IPCONV_MMDB_TEST_DATA;

// Every kind of field show has: each family, a prefix of each, a zone,
// multicast with a scope, a MAC, every carrier and two at once, and
// addresses that the City and ASN test databases hold, one through a
// carrier, with look-up paths.
const std::vector<std::string_view> kInputs = {
    "10.0.0.1",
    "192.168.1.77/24",
    "10.0.0.0/31",
    "2001:db8::/32",
    "fe80::1%eth0",
    "ff0e::1",
    "fe80::211:22ff:fe33:4455",
    "::ffff:192.168.1.1",
    "64:ff9b::a00:0/104",
    "2001:0:4136:e378:8000:63bf:3fff:fdd2",
    "2002:c0a8:101::5efe:a00:1",
    "::1.2.3.4",
    "81.2.69.142",
    "1.128.0.0",
    "::ffff:81.2.69.160/123",
    "2a02:d280::/32",
};

struct Databases {
  std::vector<std::unique_ptr<ipconv::GeoDatabase>> open;
  ipconv::ShowGeo geo;
};

Databases cityAndAsn() {
  Databases databases;
  for (const char* name : {"GeoIP2-City-Test.mmdb", "GeoLite2-ASN-Test.mmdb"}) {
    ipconv::GeoOpened opened = ipconv::GeoDatabase::open(kData + "/" + name);
    if (!opened.database) {
      ADD_FAILURE() << opened.error;
      continue;
    }
    databases.geo.databases.push_back(opened.database.get());
    databases.open.push_back(std::move(opened.database));
  }
  databases.geo.paths = {"location", "city names en"};
  return databases;
}

std::size_t columnOf(std::string_view key) {
  for (std::size_t i = 0; i < kShowColumns.size(); ++i) {
    if (kShowColumns[i] == key) {
      return i;
    }
  }
  return kShowColumns.size();
}

TEST(ShowColumns, EveryKeyHasItsColumnInTheOrderOfTheFields) {
  const Databases databases = cityAndAsn();
  std::set<std::string_view> seen;
  for (const bool withDatabases : {false, true}) {
    for (const std::string_view input : kInputs) {
      SCOPED_TRACE(std::string(input) + (withDatabases ? " with databases" : ""));
      std::vector<ipconv::ShowGeoFault> faults;
      const auto fields =
          ipconv::showFields(input, withDatabases ? &databases.geo : nullptr, &faults);
      ASSERT_TRUE(fields);
      EXPECT_TRUE(faults.empty());
      std::size_t previous = 0;  // "input" comes before every field
      for (const ShowField& field : fields.value()) {
        if (field.key.empty()) {
          continue;
        }
        const std::size_t column = columnOf(field.key);
        ASSERT_LT(column, kShowColumns.size()) << "a key without a column: " << field.key;
        EXPECT_GT(column, previous) << field.key << " after " << kShowColumns[previous];
        previous = column;
        seen.insert(field.key);
      }
    }
  }
  for (const std::string_view column : kShowColumns) {
    if (column != "input" && column != "error") {
      EXPECT_EQ(seen.count(column), 1U) << "a column that no field fills: " << column;
    }
  }
}

std::string cellOf(const ipconv::ShowRow& row, std::string_view key) {
  return std::string(row.cells().at(columnOf(key)));
}

// A carried list in the order of the text lines, a carried prefix with its
// length; the database's values as JSON gives them; and a refusal's row.
TEST(ShowRow, CellsOfTheFieldsOfValues) {
  struct Row {
    std::string_view input;
    std::string_view carried;
  };
  const Row rows[] = {
      {"2002:c0a8:101::5efe:a00:1", "6to4:192.168.1.1,isatap:10.0.0.1"},
      {"64:ff9b::a00:0/104", "nat64:10.0.0.0/8"},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "teredo:192.0.2.45"},
      {"::ffff:192.168.1.1", "mapped:192.168.1.1"},
      {"::1.2.3.4", "compatible:1.2.3.4"},
      {"2001:db8::1", ""},
  };
  ipconv::ShowRow row;
  for (const Row& each : rows) {
    SCOPED_TRACE(std::string(each.input));
    const auto fields = ipconv::showFields(each.input);
    ASSERT_TRUE(fields);
    row.fill(each.input, fields.value());
    ASSERT_EQ(row.cells().size(), kShowColumns.size());
    EXPECT_EQ(row.cells().front(), each.input);
    EXPECT_EQ(cellOf(row, "carried"), each.carried);
    EXPECT_EQ(cellOf(row, "error"), "");
  }

  const Databases databases = cityAndAsn();
  std::vector<ipconv::ShowGeoFault> faults;
  const auto fields = ipconv::showFields("81.2.69.142", &databases.geo, &faults);
  ASSERT_TRUE(fields);
  row.fill("81.2.69.142", fields.value());
  EXPECT_EQ(cellOf(row, "db_values"),
            R"({"location":{"accuracy_radius":10,"latitude":51.5142,"longitude":-0.0931,)"
            R"("time_zone":"Europe/London"},"city names en":"London"})");
  EXPECT_EQ(cellOf(row, "city"), "London");

  row.fillRefusal("bad", "expected a decimal digit (at 1)");
  EXPECT_EQ(row.cells().front(), "bad");
  EXPECT_EQ(row.cells().back(), "expected a decimal digit (at 1)");
  for (std::size_t i = 1; i + 1 < row.cells().size(); ++i) {
    EXPECT_EQ(row.cells()[i], "") << kShowColumns[i];
  }
}

// JSON writes a carried list as objects, which need no escape: every word
// in them is a registry's or a carrier's.
TEST(ShowJson, CarriedAsObjects) {
  const auto fields = ipconv::showFields("2002:c0a8:101::5efe:808:808");
  ASSERT_TRUE(fields);
  std::string json;
  for (const ShowField& field : fields.value()) {
    if (field.key == "carried") {
      ipconv::appendShowJson(json, field, ipconv::HighBytes::kEscaped);
    }
  }
  EXPECT_EQ(json, R"([{"via":"6to4","ipv4":"192.168.1.1","type":"Private-Use","rfc":"RFC 1918",)"
                  R"("global":"no"},{"via":"isatap","ipv4":"8.8.8.8","type":"Global Unicast",)"
                  R"("global":"yes"}])");
}

}  // namespace
