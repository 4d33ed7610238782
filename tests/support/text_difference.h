// Where two long texts first differ, for a test's failure message: a
// mismatch of megabytes in full would flood the log and say less.
#ifndef IPCONV_TESTS_SUPPORT_TEXT_DIFFERENCE_H
#define IPCONV_TESTS_SUPPORT_TEXT_DIFFERENCE_H

#include <algorithm>
#include <cstddef>
#include <string>

namespace ipconv::test {

// "at byte N of A and B: got '...', expected '...'", forty bytes of each
// on either side of the first difference.
inline std::string firstDifference(const std::string& got, const std::string& expected) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " and " +
         std::to_string(expected.size()) + ": got '" + got.substr(std::min(from, got.size()), 80) +
         "', expected '" + expected.substr(std::min(from, expected.size()), 80) + "'";
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_TEXT_DIFFERENCE_H
