// Runs a dialogue two ways: through the ipconv executable under test as a
// child process (POSIX), and through the menu loop in-process.
#ifndef IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H
#define IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H

#ifndef _WIN32
#include <spawn.h>
#include <sys/types.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ipconv::test {

// What a run wrote, CR LF line ends read as LF (a Windows console build
// ends its lines so), and how it ended.
struct ProgramRun {
  std::string out;   // standard output
  std::string err;   // standard error
  int status = -1;   // exit status, or 128 + signal
  long peakKiB = 0;  // the largest its resident memory grew, in KiB (ru_maxrss)
};

// Pipes `input` into the program, started with `args`, and waits for it.
// The command is `defaultCommand`, unless IPCONV_DIALOGUE_COMMAND (words
// split at blanks, e.g. "wine /path/ipconv.exe") names another build to
// hold to the same dialogue.
ProgramRun runProgram(const std::string& defaultCommand, const std::string& input,
                      const std::vector<std::string>& args = {});

// Like runProgram, but standard input is a pipe into which `feed` writes,
// beside the running program, as much as it likes: an input too large to
// keep in a file or in memory. The pipe is closed when `feed` returns.
ProgramRun runProgramFedBy(const std::string& defaultCommand, const std::vector<std::string>& args,
                           const std::function<void(int pipe)>& feed);

// The words of the command under test: `defaultCommand`, or those of
// IPCONV_DIALOGUE_COMMAND when it is set.
std::vector<std::string> commandWords(const std::string& defaultCommand);

#ifndef _WIN32
// Starts the program under test, `defaultCommand` or IPCONV_DIALOGUE_COMMAND
// followed by `args`, with its streams as `actions` sets them. Its process
// id, or -1 when it could not be started.
pid_t spawnProgram(const std::string& defaultCommand, const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t& actions,
                   const posix_spawnattr_t* attributes = nullptr);
#endif

// A whole file, as bytes.
std::string readFile(const std::filesystem::path& path);

// The same input through runMenu on string streams.
ProgramRun runMenuInProcess(std::string_view input);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_PROGRAM_RUN_H
