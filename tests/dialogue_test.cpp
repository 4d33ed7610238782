// Runs each dialogue case in tests/dialogue/ against the real executable:
// the case's arguments are passed to it and its input is piped to its
// standard input; its standard output and standard error must equal the
// expected texts, and it must end with the expected status.
//
// The command defaults to the native build; IPCONV_DIALOGUE_COMMAND (words
// split at blanks, e.g. "wine64 /path/ipconv.exe") runs the very same cases
// on another build. CRLF line ends in both outputs are read as LF, so a
// Windows console build is held to the same text.
//
// Case file format (support/dialogue_case.h reads it):
//   Lines before the first section are notes. A section begins with a
//   line "== NAME"; each of its lines stands for one line of text.
//   "== args": one command-line argument a line; none when absent.
//   "== input": each line is one input line ending in a newline; a last
//   line "@noeol" drops the final newline. No input when absent.
//   "== output": each line is one output line ending in a newline, except
//   "@menu": the whole menu and the choice prompt, which has no newline,
//   so the next line continues right after the prompt.
//   "== errors": the lines of standard error; empty when absent.
//   "== status": the exit status; 0 when absent.
//   "== file NAME": the lines of a file NAME, each ending in a newline,
//   which the run finds in its working directory, a fresh one for the
//   case; without such a section the run starts where the test does.
//   In args, input, output and errors \\ \t \r \v \f \0 and \xHH stand
//   for those bytes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/dialogue_case.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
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

// A case's files in a directory of its own, which is the working
// directory while it lasts; the test's own, and the files, come back after.
class CaseDirectory {
 public:
  explicit CaseDirectory(const std::vector<std::pair<std::string, std::string>>& files) {
    if (files.empty()) {
      return;
    }
    path_ = fs::temp_directory_path() / ("ipconv-case-" + std::to_string(std::random_device()()));
    fs::create_directories(path_);
    for (const auto& [name, bytes] : files) {
      std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  CaseDirectory(const CaseDirectory&) = delete;
  CaseDirectory& operator=(const CaseDirectory&) = delete;
  CaseDirectory(CaseDirectory&&) = delete;
  CaseDirectory& operator=(CaseDirectory&&) = delete;
  ~CaseDirectory() {
    if (path_.empty()) {
      return;
    }
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
  fs::path previous_;
};

class Dialogue : public testing::TestWithParam<fs::path> {};

TEST_P(Dialogue, MatchesTranscript) {
  const ipconv::test::DialogueCase dialogue = ipconv::test::parseDialogueCase(readFile(GetParam()));
  const CaseDirectory directory(dialogue.files);
  const ipconv::test::ProgramRun run =
      ipconv::test::runProgram(IPCONV_DEFAULT_EXE, dialogue.input, dialogue.args);
  EXPECT_EQ(run.out, dialogue.output);
  EXPECT_EQ(run.err, dialogue.errors);
  EXPECT_EQ(run.status, dialogue.status);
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
