// The real executable with standard streams that fail: a directory or a
// closed descriptor as standard input, /dev/full as standard output. Each
// run must end by itself, soon, with status 1 and one line on standard
// error. IPCONV_DIALOGUE_COMMAND runs the same on another build (ipconv.exe
// under Wine), whose C runtime words the reasons its own way.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/program_run.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

namespace fs = std::filesystem;

enum class In { kDirectory, kClosed, kFile };
enum class Out { kFile, kFull };

struct Case {
  const char* note;
  std::vector<std::string> args;
  In in;
  Out out;
  std::string input;         // for In::kFile
  std::string errorPrefix;   // standard error begins so
  std::string nativeReason;  // and ends so on Linux
};

// gtest names a failing case by its note, not by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.note; }

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

bool underAnotherBuild() { return std::getenv("IPCONV_DIALOGUE_COMMAND") != nullptr; }

// A hang is the fault this guards against, so the run is killed after a
// while rather than waited for.
Result run(const Case& c) {
  const fs::path dir = fs::temp_directory_path() / ("ipconv-faults-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "in", std::ios::binary) << c.input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (c.in) {
    case In::kDirectory:
      posix_spawn_file_actions_addopen(&actions, 0, dir.c_str(), O_RDONLY, 0);
      break;
    case In::kClosed:
      posix_spawn_file_actions_addclose(&actions, 0);
      break;
    case In::kFile:
      posix_spawn_file_actions_addopen(&actions, 0, (dir / "in").c_str(), O_RDONLY, 0);
      break;
  }
  const std::string outPath = c.out == Out::kFull ? "/dev/full" : (dir / "out").string();
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> words = ipconv::test::commandWords(IPCONV_DEFAULT_EXE);
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  Result result;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (c.out == Out::kFile) {
    result.out = ipconv::test::readFile(dir / "out");
  }
  result.err = ipconv::test::readFile(dir / "err");
  fs::remove_all(dir);
  return result;
}

const std::string kRead = "ipconv: cannot read standard input";
const std::string kWrite = "ipconv: write error";

class StreamFault : public testing::TestWithParam<Case> {};

TEST_P(StreamFault, EndsWithStatusOneAndOneLineOnStandardError) {
  const Case& c = GetParam();
  const Result result = run(c);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind(c.errorPrefix, 0), 0U) << result.err;
  // One line: a Windows build ends it with CR LF.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  if (!underAnotherBuild()) {
    EXPECT_EQ(result.err, c.errorPrefix + ": " + c.nativeReason + "\n");
  }
  // At most the menu and a prompt: the failure stops it at once.
  EXPECT_LT(result.out.size(), 2000U);
}

std::string manyLines() {
  std::string lines;
  for (int i = 0; i < 100000; ++i) {
    lines += "10.0.0.1\n";
  }
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamFault,
    testing::Values(
        Case{"menu_directory", {}, In::kDirectory, Out::kFile, "", kRead, "Is a directory"},
        Case{"menu_closed", {}, In::kClosed, Out::kFile, "", kRead, "Bad file descriptor"},
        Case{"filter_directory", {"5"}, In::kDirectory, Out::kFile, "", kRead, "Is a directory"},
        Case{"filter_closed", {"5"}, In::kClosed, Out::kFile, "", kRead, "Bad file descriptor"},
        Case{"menu_full",
             {},
             In::kFile,
             Out::kFull,
             "5\n10.0.0.1\n13\n",
             kWrite,
             "No space left on device"},
        Case{"one_shot_full",
             {"5", "10.0.0.1"},
             In::kFile,
             Out::kFull,
             "",
             kWrite,
             "No space left on device"},
        Case{"filter_full",
             {"5"},
             In::kFile,
             Out::kFull,
             manyLines(),
             kWrite,
             "No space left on device"},
        Case{"show_full",
             {"show", "::1"},
             In::kFile,
             Out::kFull,
             "",
             kWrite,
             "No space left on device"},
        Case{"help_full", {"--help"}, In::kFile, Out::kFull, "", kWrite, "No space left on device"},
        Case{"version_full",
             {"--version"},
             In::kFile,
             Out::kFull,
             "",
             kWrite,
             "No space left on device"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.note); });

}  // namespace
