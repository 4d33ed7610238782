// What a conversion did, as one comparable text: its result, "Error: " and
// the conversion failure's message, or "out of range".
#ifndef IPCONV_TESTS_OUTCOME_H
#define IPCONV_TESTS_OUTCOME_H

#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace ipconv::test {

template <typename Convert>
std::string outcome(Convert convert, const std::string& input) {
  try {
    return convert(input);
  } catch (const std::invalid_argument& failure) {
    return std::string("Error: ") + failure.what();
  } catch (const std::out_of_range&) {
    return "out of range";
  }
}

// One row of a conversion table: the input, the outcome, and why.
struct Case {
  std::string input;
  std::string expected;
  const char* note;
};

template <typename Convert>
void expectAll(Convert convert, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + "  (" + c.note + ")");
    EXPECT_EQ(outcome(convert, c.input), c.expected);
  }
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_OUTCOME_H
