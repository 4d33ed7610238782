// The dialogue case format (see dialogue_test.cpp), shared by the test that
// runs cases on the executable and the tests that run them in-process.
#ifndef IPCONV_TESTS_DIALOGUE_SUPPORT_H
#define IPCONV_TESTS_DIALOGUE_SUPPORT_H

#include <string>

#include "dialogue_check.h"

namespace ipconv::test {

struct DialogueCase {
  std::string input;
  std::string output;
};

// The menu, rule line to rule line, and the choice prompt: one text for
// the transcripts, the hostile-input tests and the fuzzers.
using fuzz::menuAndPrompt;

DialogueCase parseDialogueCase(const std::string& text);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_DIALOGUE_SUPPORT_H
