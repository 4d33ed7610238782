// Runs a dialogue two ways: through the ipconv executable under test as a
// child process (POSIX), and through the menu loop in-process.
#ifndef IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H
#define IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ipconv::test {

// What a run wrote, CR LF line ends read as LF (a Windows console build
// ends its lines so), and how it ended.
struct ProgramRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal
};

// Pipes `input` into the program, started with `args`, and waits for it.
// The command is `defaultCommand`, unless IPCONV_DIALOGUE_COMMAND (words
// split at blanks, e.g. "wine /path/ipconv.exe") names another build to
// hold to the same dialogue.
ProgramRun runProgram(const std::string& defaultCommand, const std::string& input,
                      const std::vector<std::string>& args = {});

// The words of the command under test: `defaultCommand`, or those of
// IPCONV_DIALOGUE_COMMAND when it is set.
std::vector<std::string> commandWords(const std::string& defaultCommand);

// A whole file, as bytes.
std::string readFile(const std::filesystem::path& path);

// The same input through runMenu on string streams.
ProgramRun runMenuInProcess(std::string_view input);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H
