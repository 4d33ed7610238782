// The command line where a person reads it: standard output and standard
// error on pseudo-terminals. Each line typed must be answered before the
// next one is sent: the result line at once, and a diagnostic at once when
// standard error is a terminal, even while results to a file wait for a
// whole block. The input comes from the terminal, or from a pipe that a
// program keeps open (as `tail -f log | ipconv 5` does). A program that
// runs ipconv as a co-process, over two pipes, sends a line and waits for
// its answer: that too must come before ipconv waits for more input.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal that neither echoes what is typed nor turns "\n" into
// "\r\n", and still reads line by line with ^D for the end of input.
struct Terminal {
  int master = -1;
  int slave = -1;

  Terminal() {
    termios settings{};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0 &&
        tcgetattr(slave, &settings) == 0) {
      settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
      settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(slave, TCSANOW, &settings);
    }
  }
  ~Terminal() {
    close(master);
    close(slave);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
};

// Reads `fd` into `seen` until `text` has come, or until the time is up:
// then the program kept back what it should have written.
bool readUntil(int fd, std::string& seen, const std::string& text) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (seen.find(text) == std::string::npos && Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) == 1) {
      char bytes[4096];
      const ssize_t got = read(fd, bytes, sizeof bytes);
      if (got <= 0) {
        break;
      }
      seen.append(bytes, static_cast<std::size_t>(got));
    }
  }
  return seen.find(text) != std::string::npos;
}

// readUntil, with every CR left out of what is read.
bool readUntilWithoutCr(int fd, std::string& seen, const std::string& text) {
  std::string raw;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (seen.find(text) == std::string::npos && Clock::now() < deadline) {
    if (!readUntil(fd, raw, "\n")) {
      break;
    }
    for (const char c : raw) {
      if (c != '\r') {
        seen += c;
      }
    }
    raw.clear();
  }
  return seen.find(text) != std::string::npos;
}

void send(int fd, const std::string& text) {
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

enum class Input { kTerminal, kPipe };
enum class Output { kTerminal, kFile, kPipe };

struct Row {
  const char* note;
  std::vector<std::string> args;
  Input in;
  Output out;
  // Each step: a line sent, then what must come on standard output (among
  // the rest of what it answers) and on standard error before the next is
  // sent.
  struct Step {
    std::string line;
    std::string out;
    std::string err;
  };
  std::vector<Step> steps;
  int status;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.note; }

class AtATerminal : public testing::TestWithParam<Row> {};

TEST_P(AtATerminal, EachLineIsAnsweredAtOnce) {
  const Row& row = GetParam();
  std::signal(SIGPIPE, SIG_IGN);
  Terminal outTerminal;
  Terminal errTerminal;
  ASSERT_GE(outTerminal.master, 0);
  ASSERT_GE(errTerminal.master, 0);
  int pipeEnds[2] = {-1, -1};
  ASSERT_EQ(pipe(pipeEnds), 0);
  int outPipe[2] = {-1, -1};
  ASSERT_EQ(pipe(outPipe), 0);
  const fs::path outFile =
      fs::temp_directory_path() / ("ipconv-terminal-" + std::to_string(::getpid()));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (row.in == Input::kTerminal) {
    posix_spawn_file_actions_adddup2(&actions, outTerminal.slave, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  }
  if (row.out == Output::kTerminal) {
    posix_spawn_file_actions_adddup2(&actions, outTerminal.slave, 1);
  } else if (row.out == Output::kPipe) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_adddup2(&actions, errTerminal.slave, 2);
  for (const int fd :
       {outTerminal.master, errTerminal.master, pipeEnds[0], pipeEnds[1], outPipe[0], outPipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  const pid_t pid = ipconv::test::spawnProgram(IPCONV_DEFAULT_EXE, row.args, actions);
  ASSERT_GT(pid, 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  close(outPipe[1]);

  const int typed = row.in == Input::kTerminal ? outTerminal.master : pipeEnds[1];
  std::string out;
  std::string err;
  for (const Row::Step& step : row.steps) {
    SCOPED_TRACE("after " + step.line);
    send(typed, step.line + "\n");
    if (row.out != Output::kFile) {
      const int answers = row.out == Output::kTerminal ? outTerminal.master : outPipe[0];
      EXPECT_TRUE(readUntil(answers, out, step.out)) << out;
      out.clear();
    }
    EXPECT_TRUE(readUntil(errTerminal.master, err, step.err)) << err;
    EXPECT_EQ(err, step.err);
    err.clear();
  }
  // The end of input: ^D at the start of a line, or the pipe closed.
  if (row.in == Input::kTerminal) {
    send(typed, "\x04");
  }
  close(pipeEnds[1]);
  if (row.out == Output::kPipe) {
    // Drained, so that no write of its last answers waits on a full pipe.
    readUntil(outPipe[0], out, "\x04");
  }
  close(outPipe[0]);

  const auto deadline = Clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), row.status);
  if (row.out == Output::kFile) {
    std::string whole;
    for (const Row::Step& step : row.steps) {
      whole += step.out;
    }
    EXPECT_EQ(ipconv::test::readFile(outFile), whole);
  }
  fs::remove(outFile);
}

const std::string kBad = "ipconv: line 2: 'bad': expected a decimal digit (at 1)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AtATerminal,
    testing::Values(
        Row{"filter_typed",
            {"5"},
            Input::kTerminal,
            Output::kTerminal,
            {{"10.0.0.1", "167772161\n", ""},
             {"bad", "\n", kBad},
             {" 10.0.0.2", "167772162\n", ""}},
            1},
        Row{"filter_from_a_pipe",
            {"ipv4-to-decimal", "-"},
            Input::kPipe,
            Output::kTerminal,
            {{"10.0.0.1", "167772161\n", ""}, {"bad", "\n", kBad}, {"10.0.0.2", "167772162\n", ""}},
            1},
        Row{"show_typed",
            {"show"},
            Input::kTerminal,
            Output::kTerminal,
            {{"1.2.3.4", "16909060\n", ""},
             {"bad", "", "ipconv: line 2: 'bad': expected a decimal digit (at 1)\n"},
             {"::1", "0000:0000:0000:0000:0000:0000:0000:0001\n", ""}},
            1},
        // A co-process: its answers through a pipe to a program that waits
        // for each before it sends the next line.
        Row{"filter_as_a_coprocess",
            {"5"},
            Input::kPipe,
            Output::kPipe,
            {{"10.0.0.1", "167772161\n", ""}, {"bad", "\n", kBad}, {"10.0.0.2", "167772162\n", ""}},
            1},
        Row{"show_json_as_a_coprocess",
            {"show", "--json"},
            Input::kPipe,
            Output::kPipe,
            {{"1.2.3.4", "\"address\":\"1.2.3.4\"", ""},
             {"2001:db8::1", "\"address\":\"2001:db8::1\"", ""}},
            0},
        // The field layer takes standard input a block of lines at a time;
        // each line is still answered whole as it comes.
        Row{"fields_typed",
            {"5", "-f", "2"},
            Input::kTerminal,
            Output::kTerminal,
            {{"a\t10.0.0.1\tb", "a\t167772161\tb\n", ""},
             {"a\tbad", "a\t\n", kBad},
             {"c", "\n", "ipconv: line 3: 'c': too few fields\n"}},
            1},
        Row{"fields_as_a_coprocess",
            {"5", "-f", "2", "--null", "N"},
            Input::kPipe,
            Output::kPipe,
            {{"a\t10.0.0.1\tb", "a\t167772161\tb\n", ""},
             {"a\tbad\tb", "a\tN\tb\n", kBad},
             {"a\t10.0.0.2", "a\t167772162\n", ""}},
            0},
        Row{"fields_diagnostics_only",
            {"5", "-f", "2"},
            Input::kPipe,
            Output::kFile,
            {{"a\t10.0.0.1", "a\t167772161\n", ""},
             {"a\tbad", "a\t\n", kBad},
             {"a\t10.0.0.2", "a\t167772162\n", ""}},
            1},
        // Diagnostics to a terminal go out at once, whatever the output is.
        Row{"diagnostics_only",
            {"5"},
            Input::kPipe,
            Output::kFile,
            {{"10.0.0.1", "167772161\n", ""}, {"bad", "\n", kBad}, {"10.0.0.2", "167772162\n", ""}},
            1}),
    [](const testing::TestParamInfo<Row>& param) { return std::string(param.param.note); });

// A co-process with every stream a pipe, standard error too, as a program
// that drives ipconv runs it; nothing of a terminal, so that the Windows
// build runs it under Wine as well (make test-windows). Each answer must
// come before the next line is sent; CR LF, a Windows console build's line
// end, reads as LF.
TEST(Coprocess, EachAnswerComesBeforeTheNextLineIsSent) {
  struct Exchange {
    std::string line;
    std::string answer;
  };
  const struct {
    std::vector<std::string> args;
    std::vector<Exchange> exchanges;
  } cases[] = {
      {{"5"}, {{"10.0.0.1", "167772161\n"}, {"bad", "\n"}, {"10.0.0.2", "167772162\n"}}},
      {{"show", "--json"}, {{"1.2.3.4", R"("address":"1.2.3.4")"}, {"::1", R"("address":"::1")"}}},
      {{"match", "10.0.0.0/8"},
       {{"a 10.1.2.3 b", "a 10.1.2.3 b\n"}, {"x 10.9.9.9", "x 10.9.9.9\n"}}},
  };
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (const int fd : {in[0], in[1], out[0], out[1]}) {
      posix_spawn_file_actions_addclose(&actions, fd);
    }
    const pid_t pid = ipconv::test::spawnProgram(IPCONV_DEFAULT_EXE, c.args, actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(pid, 0);
    close(in[0]);
    close(out[1]);
    std::string seen;
    for (const Exchange& exchange : c.exchanges) {
      SCOPED_TRACE("after " + exchange.line);
      send(in[1], exchange.line + "\n");
      EXPECT_TRUE(readUntilWithoutCr(out[0], seen, exchange.answer)) << seen;
      seen.clear();
    }
    close(in[1]);
    readUntil(out[0], seen, "\x04");
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

}  // namespace
