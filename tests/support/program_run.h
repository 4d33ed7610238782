// Runs the ipconv executable under test as a child process.
#ifndef IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H
#define IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H

#include <string>

namespace ipconv::test {

struct ProgramRun {
  std::string out;  // standard output, CR LF line ends read as LF
  std::string err;  // standard error, as written
  int status = -1;  // exit status, or 128 + signal
};

// Pipes `input` into the program and waits for it. The command is
// `defaultCommand`, unless IPCONV_DIALOGUE_COMMAND (words split at blanks,
// e.g. "wine /path/ipconv.exe") names another build to hold to the same
// dialogue.
ProgramRun runProgram(const std::string& defaultCommand, const std::string& input);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H
