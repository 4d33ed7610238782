// A second, plain account of what the menu prints for a given input: it
// reads the choice and the token by walking the bytes itself instead of
// through iostreams, and takes its prompts and labels from the expected
// text (expected_text.h), not from the console's table. The conversions
// are the library's; what this checks is the reading of the input, the
// dispatch and the wording around the results.
#ifndef IPCONV_TESTS_SUPPORT_DIALOGUE_MODEL_H
#define IPCONV_TESTS_SUPPORT_DIALOGUE_MODEL_H

#include <string>
#include <string_view>

namespace ipconv::test {

std::string expectedDialogue(std::string_view input);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_DIALOGUE_MODEL_H
