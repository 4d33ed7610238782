// A second, plain account of what the menu prints for a given input: it
// reads the choice and the token by walking the bytes itself instead of
// through iostreams, and carries its own table of prompts and labels. The
// conversions are the library's; what this checks is the reading of the
// input, the dispatch and the wording around the results.
#ifndef IPCONV_FUZZ_DIALOGUE_MODEL_H
#define IPCONV_FUZZ_DIALOGUE_MODEL_H

#include <string>
#include <string_view>

namespace ipconv::fuzz {

std::string expectedDialogue(std::string_view input);

}  // namespace ipconv::fuzz

#endif  // IPCONV_FUZZ_DIALOGUE_MODEL_H
