// Decides whether a text is something the menu could have printed: a run
// of passes, each the menu block and the choice prompt followed by the
// invalid-choice line, one entry's prompt and its one result or error
// line, or the end of the session.
#ifndef IPCONV_FUZZ_DIALOGUE_CHECK_H
#define IPCONV_FUZZ_DIALOGUE_CHECK_H

#include <cstddef>
#include <string>
#include <string_view>

namespace ipconv::fuzz {

// The menu, rule line to rule line, and the choice prompt.
std::string menuAndPrompt();

// Returns the empty text when `output` is a whole dialogue of at most
// `maxPasses` passes, otherwise what is wrong and where.
std::string checkDialogue(std::string_view output, std::size_t maxPasses);

}  // namespace ipconv::fuzz

#endif  // IPCONV_FUZZ_DIALOGUE_CHECK_H
