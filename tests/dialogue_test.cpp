// Runs each dialogue case in tests/dialogue/ against the real executable:
// the case's input is piped to its standard input, and its standard output
// must equal the expected text, with nothing on standard error and exit
// status 0.
//
// The command defaults to the native build; IPCONV_DIALOGUE_COMMAND (words
// split at blanks, e.g. "wine64 /path/ipconv.exe") runs the very same cases
// on another build. CRLF line ends in the output are read as LF, so a
// Windows console build is held to the same text.
//
// Case file format:
//   Lines before "== input" are notes.
//   "== input": every following line, up to "== output", is one input line
//   ending in a newline; a last line "@noeol" drops the final newline.
//   "== output": every following line is one output line ending in a
//   newline, except "@menu": the whole menu and the choice prompt, which
//   has no newline, so the next line continues right after the prompt.
//   In both sections \\ \t \r \v \f \0 and \xHH stand for those bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_support.h"
#include "gtest/gtest.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

namespace fs = std::filesystem;

std::vector<std::string> dialogueCommand() {
  const char* overridden = std::getenv("IPCONV_DIALOGUE_COMMAND");
  std::istringstream words(overridden != nullptr ? overridden : IPCONV_DEFAULT_EXE);
  std::vector<std::string> argv;
  for (std::string word; words >> word;) {
    argv.push_back(word);
  }
  return argv;
}

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the command with `input` as standard input. Files, not pipes, carry
// the streams so that no size of input or output can deadlock the test.
RunResult runCommand(const std::vector<std::string>& command, const std::string& input) {
  const fs::path dir =
      fs::temp_directory_path() / ("ipconv-dialogue-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path inPath = dir / "in";
  const fs::path outPath = dir / "out";
  const fs::path errPath = dir / "err";
  std::ofstream(inPath, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  RunResult result;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  fs::remove_all(dir);
  return result;
}

std::string withoutCarriageReturnsBeforeNewlines(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    }
    out += text[i];
  }
  return out;
}

std::vector<fs::path> caseFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(IPCONV_DIALOGUE_DIR)) {
    if (entry.path().extension() == ".case") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Dialogue : public testing::TestWithParam<fs::path> {};

TEST_P(Dialogue, MatchesTranscript) {
  const ipconv::test::DialogueCase dialogue = ipconv::test::parseDialogueCase(readFile(GetParam()));
  const RunResult run = runCommand(dialogueCommand(), dialogue.input);
  EXPECT_EQ(withoutCarriageReturnsBeforeNewlines(run.out), dialogue.output);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dialogue, testing::ValuesIn(caseFiles()),
                         [](const testing::TestParamInfo<fs::path>& param) {
                           std::string name = param.param.stem().string();
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) {
                                 return std::isalnum(static_cast<unsigned char>(c)) == 0;
                               },
                               '_');
                           return name;
                         });

}  // namespace
