// What the menu prints, written out here on its own rather than taken from
// the console's table, so that a wrong word there cannot hide from the
// transcripts, the hostile-input tests, the dialogue model and its checker.
#ifndef IPCONV_TESTS_SUPPORT_EXPECTED_TEXT_H
#define IPCONV_TESTS_SUPPORT_EXPECTED_TEXT_H

#include <array>
#include <string>
#include <string_view>

namespace ipconv::test {

// The menu, rule line to rule line, and the choice prompt.
std::string menuAndPrompt();

inline constexpr std::string_view kInvalidChoiceLine =
    "Invalid choice. Please select a valid option (1-13).\n";

// One menu entry's words: the prompt before its token, the label before
// its result, and the line that stands for an out-of-range number (empty
// where the entry reads no number).
struct ExpectedEntry {
  std::string_view prompt;
  std::string_view label;
  std::string_view outOfRangeLine;
};

// Entries 1 to 12, in menu order.
extern const std::array<ExpectedEntry, 12> kExpectedEntries;

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_EXPECTED_TEXT_H
