// Tables of conversion cases: each row an input, the outcome it must give
// (support/outcome.h) and why.
#ifndef IPCONV_TESTS_CASE_TABLE_H
#define IPCONV_TESTS_CASE_TABLE_H

#include <string>
#include <vector>

#include "address/result.h"
#include "gtest/gtest.h"
#include "support/outcome.h"

namespace ipconv::test {

struct Case {
  std::string input;
  std::string expected;
  const char* note;
};

// `convert` takes the input and returns a Result of any value type.
template <typename Convert>
void expectAll(Convert convert, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + "  (" + c.note + ")");
    EXPECT_EQ(outcome(convert(c.input)), c.expected);
  }
}

// The value of a result that must have one; a refusal fails the test and
// gives T{} for the rest of it to work on.
template <typename T>
T accepted(const Result<T>& result) {
  if (!result) {
    ADD_FAILURE() << "refused: " << refusalText(result.refusal());
    return T{};
  }
  return result.value();
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_CASE_TABLE_H
