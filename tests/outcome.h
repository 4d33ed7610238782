// What a conversion did, as one comparable text: its result, "Error: " and
// the conversion failure's message, or "out of range".
#ifndef IPCONV_TESTS_OUTCOME_H
#define IPCONV_TESTS_OUTCOME_H

#include <stdexcept>
#include <string>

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

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_OUTCOME_H
