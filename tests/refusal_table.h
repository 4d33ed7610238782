// Tables of refused texts: each row a text, the message its refusal must
// carry, the position it must name, and why.
#ifndef IPCONV_TESTS_REFUSAL_TABLE_H
#define IPCONV_TESTS_REFUSAL_TABLE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"

namespace ipconv::test {

struct RefusalRow {
  const char* text;
  std::string_view message;
  std::size_t position;
  const char* note;
};

// `read` takes the text and returns a Result of any value type.
template <typename Read>
void expectRefusals(Read read, const std::vector<RefusalRow>& rows) {
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(std::string("'") + row.text + "' (" + row.note + ")");
    const auto result = read(row.text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.refusal().message, row.message);
    EXPECT_EQ(result.refusal().position, row.position);
  }
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_REFUSAL_TABLE_H
