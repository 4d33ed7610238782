// The dialogue case format (see tests/dialogue_test.cpp), shared by the
// test that runs the cases on the executable and the tests that build
// their expectations the same way.
#ifndef IPCONV_TESTS_SUPPORT_DIALOGUE_CASE_H
#define IPCONV_TESTS_SUPPORT_DIALOGUE_CASE_H

#include <string>
#include <vector>

namespace ipconv::test {

struct DialogueCase {
  std::vector<std::string> args;  // the command-line arguments after the program
  std::string input;
  std::string output;
  std::string errors;  // standard error
  int status = 0;
};

// "@menu" in the output stands for menuAndPrompt() (expected_text.h).
// Throws std::runtime_error on a malformed case.
DialogueCase parseDialogueCase(const std::string& text);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_DIALOGUE_CASE_H
