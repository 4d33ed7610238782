// The real executable with standard streams that fail: a directory or a
// closed descriptor as standard input, /dev/full as standard output. Each
// run must end by itself, soon, with status 1 (2 for match, diff and
// overlaps, whose 1 is an answer) and one line on standard error. Then a reader that goes away (a
// closed pipe), which ends the program without a word, and a connection reset while a value is
// read. IPCONV_DIALOGUE_COMMAND runs the same on another build (ipconv.exe under Wine), whose C
// runtime words the reasons its own way.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/expected_text.h"
#include "support/program_run.h"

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
  // match, diff and overlaps answer with 1 ("none selected", "they
  // differ", "some overlap"), so a failure there is 2, as for grep.
  int status = 1;
};

// gtest names a failing case by its note, not by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.note; }

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

bool underAnotherBuild() { return std::getenv("IPCONV_DIALOGUE_COMMAND") != nullptr; }

// Starts the program under test with `args`, its standard streams set up by
// `actions`, and waits for it, killing it after a while: a hang is a fault
// these tests guard against. Returns its status, 128 + signal when killed.
int spawnAndWait(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions,
                 const posix_spawnattr_t* attributes = nullptr) {
  const pid_t pid = ipconv::test::spawnProgram(IPCONV_DEFAULT_EXE, args, actions, attributes);
  if (pid < 0) {
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
  Result result;
  result.status = spawnAndWait(c.args, actions);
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

TEST_P(StreamFault, EndsWithItsFailureStatusAndOneLineOnStandardError) {
  const Case& c = GetParam();
  const Result result = run(c);
  EXPECT_EQ(result.status, c.status);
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

// "5", then `count` times `value`, then `last`.
std::vector<std::string> manyArguments(int count, const std::string& value,
                                       const std::string& last) {
  std::vector<std::string> args = {"5"};
  args.insert(args.end(), static_cast<std::size_t>(count), value);
  args.push_back(last);
  return args;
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
        // A failed write stops the conversions: the value refused after
        // it is neither converted nor reported.
        Case{"arguments_full_then_refused", manyArguments(2000, "10.0.0.1", "bad"), In::kFile,
             Out::kFull, "", kWrite, "No space left on device"},
        Case{"filter_full_then_refused",
             {"5"},
             In::kFile,
             Out::kFull,
             manyLines() + "bad\n",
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
        Case{"match_full",
             {"match", "any"},
             In::kFile,
             Out::kFull,
             manyLines(),
             kWrite,
             "No space left on device",
             2},
        Case{"diff_full",
             {"diff", "1.1.1.1", "2.2.2.2"},
             In::kFile,
             Out::kFull,
             "",
             kWrite,
             "No space left on device",
             2},
        Case{"overlaps_full",
             {"overlaps", "10.0.0.0/8,10.0.0.0/9"},
             In::kFile,
             Out::kFull,
             "",
             kWrite,
             "No space left on device",
             2},
        Case{"version_full",
             {"--version"},
             In::kFile,
             Out::kFull,
             "",
             kWrite,
             "No space left on device"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.note); });

}  // namespace

namespace {

struct ReaderGoneRow {
  const char* note;
  std::vector<std::string> args;
  std::string input;
  int status = 1;  // with SIGPIPE ignored; 2 where 1 is an answer
};

void PrintTo(const ReaderGoneRow& row, std::ostream* out) { *out << row.note; }

// Each run writes far more than a pipe holds, so its reader is gone long
// before it is done.
std::vector<ReaderGoneRow> readerGoneRows() {
  std::string dialogue;
  std::string addresses;
  for (int i = 0; i < 20000; ++i) {
    dialogue += "5 10.0.0.1\n";
    addresses += "10.0.0.1\n";
  }
  std::vector<std::string> values = {"ipv6-to-binary"};
  values.insert(values.end(), 2000, "::1");
  // Every other address, so that each is a difference of its own, and
  // one prefix many times, so that every two overlap.
  std::string apart;
  std::string same;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    apart += "10.0." + std::to_string(i / 128) + "." + std::to_string(i % 128 * 2) + "\n";
    same += "10.0.0.0/8\n";
  }
  return {{"menu", {}, dialogue},
          {"filter", {"5"}, addresses + addresses + addresses},
          {"show", {"show"}, addresses},
          {"arguments", values, ""},
          {"match", {"match", "any"}, addresses + addresses + addresses, 2},
          {"diff", {"diff", "-", "0.0.0.0"}, apart, 2},
          {"overlaps", {"overlaps"}, same, 2}};
}

class ReaderGone : public testing::TestWithParam<ReaderGoneRow> {};

// As `| head -1` does: the first line is read, then the pipe is closed.
// The program must end by itself without a word on standard error. Where
// SIGPIPE ends it (Linux, unless ignored) that is the signal's doing; where
// the write fails instead (SIGPIPE ignored, or Windows, which has none) the
// program sees to it, and ends with status 1, or 2 for the commands whose
// 1 is an answer.
TEST_P(ReaderGone, EndsTheProgramQuietly) {
  const ReaderGoneRow& row = GetParam();
  std::signal(SIGPIPE, SIG_IGN);  // the test's own writes; ignored by the child too, unless reset
  const fs::path dir =
      fs::temp_directory_path() / ("ipconv-reader-gone-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "in", std::ios::binary) << row.input;

  // Natively both ways; another build (Wine) has no SIGPIPE of its own.
  for (const bool sigpipeIgnored :
       underAnotherBuild() ? std::vector<bool>{true} : std::vector<bool>{false, true}) {
    SCOPED_TRACE(sigpipeIgnored ? "SIGPIPE ignored" : "SIGPIPE as it comes");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t reset;
    sigemptyset(&reset);
    if (!sigpipeIgnored) {
      sigaddset(&reset, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&attributes, &reset);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // The reader: one line, then gone. It runs beside the program, which
    // the test waits for.
    std::thread reader([readEnd = pipeEnds[0]] {
      char byte = 0;
      while (read(readEnd, &byte, 1) == 1 && byte != '\n') {
      }
      close(readEnd);
    });
    const int status = spawnAndWait(row.args, actions, &attributes);
    close(pipeEnds[1]);  // so that the reader sees an end if the program wrote no line
    reader.join();
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    EXPECT_EQ(status, sigpipeIgnored ? row.status : 128 + SIGPIPE);
    EXPECT_EQ(ipconv::test::readFile(dir / "err"), "");
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderGone, testing::ValuesIn(readerGoneRows()),
                         [](const testing::TestParamInfo<ReaderGoneRow>& param) {
                           return std::string(param.param.note);
                         });

}  // namespace

namespace {

// A connection on the loopback interface, both ends: what the program
// reads, and the peer that writes to it.
struct Connection {
  int program = -1;
  int peer = -1;
};

Connection connectOnLoopback() {
  Connection connection;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* const raw = reinterpret_cast<sockaddr*>(&address);
  if (listener >= 0 && bind(listener, raw, length) == 0 && listen(listener, 1) == 0 &&
      getsockname(listener, raw, &length) == 0) {
    connection.peer = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(connection.peer, raw, length) == 0) {
      connection.program = accept(listener, nullptr, nullptr);
    }
  }
  close(listener);
  return connection;
}

struct ResetRow {
  const char* note;
  std::vector<std::string> args;
  std::string sent;      // before the reset
  std::string expected;  // all of standard output
};

void PrintTo(const ResetRow& row, std::ostream* out) { *out << row.note; }

class ConnectionReset : public testing::TestWithParam<ResetRow> {};

// A peer that resets the connection while a value is being read: the value
// that came so far is no value at all. The program prints nothing for it,
// says why it could not read, with the reason from the system, and ends
// with status 1.
TEST_P(ConnectionReset, EndsWithTheReadErrorAloneForTheValueCutShort) {
  const ResetRow& row = GetParam();
  const Connection connection = connectOnLoopback();
  ASSERT_GE(connection.program, 0);
  const fs::path dir = fs::temp_directory_path() / ("ipconv-reset-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, connection.program, 0);
  posix_spawn_file_actions_addclose(&actions, connection.program);
  posix_spawn_file_actions_addclose(&actions, connection.peer);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);

  // The peer sends, waits until the program has taken every byte (nothing
  // left to read on the connection, which the test shares), then resets.
  std::thread peer([&row, connection] {
    ASSERT_EQ(write(connection.peer, row.sent.data(), row.sent.size()),
              static_cast<ssize_t>(row.sent.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int unread = 1;
    while (ioctl(connection.program, FIONREAD, &unread) == 0 && unread > 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const linger reset{1, 0};
    setsockopt(connection.peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(connection.peer);
  });
  const int status = spawnAndWait(row.args, actions);
  peer.join();
  close(connection.program);
  posix_spawn_file_actions_destroy(&actions);

  // A Windows build ends its lines with CR LF, and its C runtime words the
  // reason its own way.
  const auto lf = [](std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
      text.erase(at, 1);
    }
    return text;
  };
  EXPECT_EQ(lf(ipconv::test::readFile(dir / "out")), row.expected);
  const std::string err = lf(ipconv::test::readFile(dir / "err"));
  if (underAnotherBuild()) {
    EXPECT_EQ(err.rfind(kRead + ": ", 0), 0U) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  } else {
    EXPECT_EQ(err, kRead + ": Connection reset by peer\n");
  }
  EXPECT_EQ(status, 1);
  fs::remove_all(dir);
}

std::vector<ResetRow> resetRows() {
  const std::string menu = ipconv::test::menuAndPrompt();
  const std::string decimal(ipconv::test::kExpectedEntries.at(7).prompt);
  return {
      {"menu_digits", {}, "8\n123", menu + decimal},
      {"menu_no_byte_yet", {}, "8\n", menu + decimal},
      {"filter_line", {"5"}, "10.0.0.1\n10.0.0.2", "167772161\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionReset, testing::ValuesIn(resetRows()),
                         [](const testing::TestParamInfo<ResetRow>& param) {
                           return std::string(param.param.note);
                         });

}  // namespace
