#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace ipconv::test {
namespace {

namespace fs = std::filesystem;

// A Windows console build ends its lines with CR LF.
std::string withoutCarriageReturnsBeforeNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      out += text[i];
    }
  }
  return out;
}

// Starts `words`, the command first, with its streams as `actions` sets
// them. Its process id, or -1.
pid_t spawnWords(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions,
                 const posix_spawnattr_t* attributes) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], &actions, attributes, argv.data(), environ) == 0 ? pid : -1;
}

// Starts `words` with its streams as `actions` sets them, and waits for it.
// `whileRunning` runs after the start, before the wait.
ProgramRun spawnAndWait(
    const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions,
    const std::function<void()>& whileRunning = [] {}) {
  ProgramRun result;
  if (const pid_t pid = spawnWords(words, actions, nullptr); pid > 0) {
    whileRunning();
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKiB = usage.ru_maxrss;
  }
  return result;
}

// Files, not pipes, carry the streams: no size of input or output can
// deadlock the test, and the program sees a real end of input.
ProgramRun runOnce(const std::vector<std::string>& words, const std::string& input) {
  static int serial = 0;
  const fs::path dir = fs::temp_directory_path() / ("ipconv-run-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(serial++));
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
  ProgramRun result = spawnAndWait(words, actions);
  posix_spawn_file_actions_destroy(&actions);
  result.out = withoutCarriageReturnsBeforeNewlines(readFile(outPath));
  result.err = withoutCarriageReturnsBeforeNewlines(readFile(errPath));
  fs::remove_all(dir);
  return result;
}

// Under Wine, now and then a run starts while the previous run's wine
// server is going down, and ends with status 1 before the program has
// printed a byte, either silently or with lines such as "wine client
// error:0: recvmsg: Connection reset by peer". ipconv itself never ends that
// way (the menu prints itself first, and the command line says on standard
// error why it fails), so only that outcome is a failed launch; anything
// else on standard error still fails the test.
bool isFailedLaunch(const ProgramRun& result) {
  if (result.status != 1 || !result.out.empty()) {
    return false;
  }
  std::istringstream lines(result.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("wine client error:", 0) != 0) {
      return false;
    }
  }
  return true;
}

ProgramRun runFedOnce(const std::vector<std::string>& words,
                      const std::function<void(int pipe)>& feed) {
  static int serial = 0;
  const fs::path dir = fs::temp_directory_path() / ("ipconv-fed-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(serial++));
  fs::create_directories(dir);
  int pipeEnds[2] = {-1, -1};
  if (pipe(pipeEnds) != 0) {
    return {};
  }
  // A program that stops reading early must not end the test: its writes
  // into the pipe then fail instead.
  std::signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  bool fed = false;
  ProgramRun result = spawnAndWait(words, actions, [&] {
    close(pipeEnds[0]);
    feed(pipeEnds[1]);
    close(pipeEnds[1]);
    fed = true;
  });
  if (!fed) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = withoutCarriageReturnsBeforeNewlines(readFile(dir / "out"));
  result.err = withoutCarriageReturnsBeforeNewlines(readFile(dir / "err"));
  fs::remove_all(dir);
  return result;
}

}  // namespace

pid_t spawnProgram(const std::string& defaultCommand, const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t& actions, const posix_spawnattr_t* attributes) {
  std::vector<std::string> words = commandWords(defaultCommand);
  words.insert(words.end(), args.begin(), args.end());
  return spawnWords(words, actions, attributes);
}

ProgramRun runProgramFedBy(const std::string& defaultCommand, const std::vector<std::string>& args,
                           const std::function<void(int pipe)>& feed) {
  std::vector<std::string> words = commandWords(defaultCommand);
  words.insert(words.end(), args.begin(), args.end());
  ProgramRun result = runFedOnce(words, feed);
  const bool otherBuild = std::getenv("IPCONV_DIALOGUE_COMMAND") != nullptr;
  for (int retry = 0; otherBuild && retry < 3 && isFailedLaunch(result); ++retry) {
    result = runFedOnce(words, feed);
  }
  return result;
}

std::vector<std::string> commandWords(const std::string& defaultCommand) {
  const char* overridden = std::getenv("IPCONV_DIALOGUE_COMMAND");
  std::istringstream words(overridden != nullptr ? overridden : defaultCommand);
  std::vector<std::string> argv;
  for (std::string word; words >> word;) {
    argv.push_back(word);
  }
  return argv;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

ProgramRun runProgram(const std::string& defaultCommand, const std::string& input,
                      const std::vector<std::string>& args) {
  std::vector<std::string> words = commandWords(defaultCommand);
  words.insert(words.end(), args.begin(), args.end());
  ProgramRun result = runOnce(words, input);
  // Only another build runs through a launcher that can fail on its own.
  const bool otherBuild = std::getenv("IPCONV_DIALOGUE_COMMAND") != nullptr;
  for (int retry = 0; otherBuild && retry < 3 && isFailedLaunch(result); ++retry) {
    result = runOnce(words, input);
  }
  return result;
}

}  // namespace ipconv::test
