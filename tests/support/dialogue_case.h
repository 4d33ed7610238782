// The dialogue case format (see tests/dialogue_test.cpp), shared by the
// test that runs the cases on the executable and the tests that build
// their expectations the same way.
#ifndef IPCONV_TESTS_SUPPORT_DIALOGUE_CASE_H
#define IPCONV_TESTS_SUPPORT_DIALOGUE_CASE_H

#include <string>
#include <utility>
#include <vector>

namespace ipconv::test {

struct DialogueCase {
  std::vector<std::string> args;  // the command-line arguments after the program
  std::string input;
  std::string output;
  std::string errors;  // standard error
  int status = 0;
  // Files that the run finds in its working directory: a name and its
  // bytes. With none, the run is where the test is.
  std::vector<std::pair<std::string, std::string>> files;
};

// "@menu" in the output stands for menuAndPrompt() (expected_text.h).
// Throws std::runtime_error on a malformed case.
DialogueCase parseDialogueCase(const std::string& text);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_DIALOGUE_CASE_H
