// Decides whether a text is something the menu could have printed: a run
// of passes, each the menu block and the choice prompt followed by the
// invalid-choice line, one entry's prompt and its one result or error
// line, or the end of the session (a bare newline after the choice prompt
// or after an entry's prompt, or nothing after choice 13).
#ifndef IPCONV_TESTS_SUPPORT_DIALOGUE_CHECK_H
#define IPCONV_TESTS_SUPPORT_DIALOGUE_CHECK_H

#include <cstddef>
#include <string>
#include <string_view>

namespace ipconv::test {

// Returns the empty text when `output` is a whole dialogue of at most
// `maxPasses` passes, otherwise what is wrong and where.
std::string checkDialogue(std::string_view output, std::size_t maxPasses);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_DIALOGUE_CHECK_H
