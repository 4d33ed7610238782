// The table of the twelve conversions: found by command name or by menu
// number, and by nothing else that a user might type instead.
#include <cstddef>
#include <string>
#include <vector>

#include "convert/conversions.h"
#include "gtest/gtest.h"

namespace {

using ipconv::findConversion;
using ipconv::kConversions;

TEST(FindConversion, EveryEntryByNameAndByNumber) {
  for (const ipconv::Conversion& conversion : kConversions) {
    SCOPED_TRACE(std::string(conversion.command));
    EXPECT_EQ(findConversion(conversion.command), &conversion);
    if (conversion.number > 0) {
      EXPECT_EQ(findConversion(std::to_string(conversion.number)), &conversion);
    }
  }
  EXPECT_EQ(findConversion("ipv4-to-decimal"), &kConversions.at(4));
  EXPECT_EQ(findConversion("12"), &kConversions.at(11));
  // The menu's entries are the table's first rows, in menu order.
  for (std::size_t i = 0; i < ipconv::kMenuConversionCount; ++i) {
    EXPECT_EQ(kConversions.at(i).number, static_cast<int>(i) + 1);
    EXPECT_NE(kConversions.at(i).menu, nullptr);
  }
}

TEST(FindConversion, NamesNothingElse) {
  struct Row {
    std::string name;
    const char* note;
  };
  const std::vector<Row> rows = {
      {"", "empty"},
      {"0", "below the first entry"},
      {"13", "the exit entry converts nothing"},
      {"05", "a leading zero"},
      {"+5", "a sign"},
      {" 5", "a leading blank"},
      {"5 ", "a trailing blank"},
      {"IPv4-to-decimal", "another letter case"},
      {"ipv4-to-decimal ", "a trailing blank after a name"},
      {"ipv4", "part of a name"},
      {"ipv4_to_decimal", "another separator"},
      {"show", "a command, not a conversion"},
      {"-", "standard input"},
      {"--help", "an option"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.name + "\" (" + row.note + ")");
    EXPECT_EQ(findConversion(row.name), nullptr);
  }
}

}  // namespace
