// What every command of the command line shares: where its values come
// from (the arguments, or the lines of standard input), how its results
// and diagnostics go out, and its exit status. A command sees only its
// values, one at a time, and appends its lines to the run's output.
#ifndef IPCONV_CONSOLE_RUN_H
#define IPCONV_CONSOLE_RUN_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "address/result.h"
#include "command_line.h"
#include "exit_status.h"
#include "streams/output_buffer.h"

namespace ipconv {

// Blanks around a value, and the CR of a CR LF line end, are not part of
// it: spaces, tabs, CR, VT and FF at either end.
constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
// Inline, for it runs on every line of a filter; most lines have no
// blanks at either end and are taken as they are after a look at each.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A value as a diagnostic shows it: quoted, with control and other
// non-printable bytes and the backslash as \xHH, so that no input can drive
// the terminal, and cut to 64 bytes with its length given.
std::string shown(std::string_view value);

// "byte 4 is above 255 (at 7)": a refusal's message and where it stands.
void appendReason(std::string& out, const Refusal& refusal);

class Run;

// A command over the whole lines of files (match), which it passes
// through as they stand rather than reading each as one value.
class LineCommand {
 public:
  LineCommand() = default;
  LineCommand(const LineCommand&) = delete;
  LineCommand& operator=(const LineCommand&) = delete;
  LineCommand(LineCommand&&) = delete;
  LineCommand& operator=(LineCommand&&) = delete;
  virtual ~LineCommand() = default;

  // One line without its newline (a CR before it stays); `number` counts
  // from 1 in each file. False to read no further.
  virtual bool line(Run& run, std::string_view line, std::size_t number) = 0;
};

// One command over its values. `line` is the value's input line number,
// or 0 for an argument.
class Command {
 public:
  Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  Command(Command&&) = delete;
  Command& operator=(Command&&) = delete;
  virtual ~Command() = default;

  // Before the first value: what heads the output.
  virtual void start(Run& /*run*/) {}
  // One value, blanks trimmed. A blank argument is a value (and most
  // commands refuse it); a blank input line is passed too, as an empty
  // value, so that a command may keep its output aligned with the lines.
  virtual void value(Run& run, std::string_view value, std::size_t line) = 0;
  // An input line too long to be a value, which the run has refused
  // already: what, if anything, stands for it in the output.
  virtual void tooLong(Run& /*run*/, std::size_t /*line*/) {}
  // Whether value() takes each line or argument as it stands, blanks and
  // all: for a command that passes the rest of a line through.
  [[nodiscard]] virtual bool wholeLines() const { return false; }
  // Whether lines() rather than value() takes standard input: whole lines
  // at a time, for a command that finds where each ends itself.
  [[nodiscard]] virtual bool takesLines() const { return false; }
  // Whole lines of standard input, each with its newline but for the
  // input's last when it has none; the first is line `number`. The
  // command calls run.lineDone() where its output ends with a whole line
  // and run.due(), and leaves it so at the end. Returns the number of the
  // line after the last.
  virtual std::size_t lines(Run& /*run*/, std::string_view /*lines*/, std::size_t number) {
    return number;
  }
  // After the last value, unless output failed.
  virtual void finish(Run& /*run*/) {}
  // --null's text where a value's result would stand: as it is, or, for a
  // result of many columns, in each of them, so that a table keeps its
  // shape.
  virtual void appendNull(std::string& out, std::string_view text) const { out += text; }
};

// The state of one run: its streams, and whether any value was refused.
//
// Results and diagnostics are collected and written in large blocks, or
// line by line to a terminal. Diagnostics go out with the block of results
// they belong to, so that after a write fails nothing more is converted or
// reported than that failure. What is pending goes out before every read
// of standard input that may wait, so that a program that sends a line
// and waits for its answer gets it.
class Run {
 public:
  explicit Run(const CommandLineStreams& streams);

  // Where a command appends whole lines of results.
  std::string& out() { return out_.text(); }

  // A diagnostic for a refused value: "ipconv: line 3: 'value': reason".
  void refuse(std::string_view value, std::size_t line, const Refusal& refusal);
  // The same for a value of a named place, such as a list file's line:
  // "ipconv: blocklist:3: 'value': reason".
  void refuseAt(std::string_view place, std::string_view value, const Refusal& refusal);
  // The same with a reason built for the occasion, which no refusal's
  // fixed message can say ("128 addresses missing").
  void refuse(std::string_view value, std::size_t line, std::string_view reason);

  // A hint after a refusal's diagnostic, for a value that a newcomer may
  // have meant otherwise: "ipconv: hint: TEXT". Nothing with -q.
  void hint(std::string_view text);

  // After a unit of output (a value's lines): what is due goes out.
  void lineDone();
  // Whether lineDone() would write now.
  [[nodiscard]] bool due() const { return out_.due() || err_.due(); }

  [[nodiscard]] bool outputFailed() const { return out_.failed(); }

  // How many values were refused so far, lines too long among them.
  [[nodiscard]] std::size_t refusals() const { return refusals_; }

  // -q: refusals go without a diagnostic. Failed reads and writes are
  // still reported.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  // --null: a refused value is data, written as the null text, and leaves
  // the exit status as it is.
  void setRefusalsAreData(bool data) { refusalsAreData_ = data; }

  // Feeds `command` the values after the command's name: the arguments, or
  // else (and for a lone "-") the lines of standard input; then finishes
  // it, and returns the exit status once the last output has gone out.
  int feed(Command& command, const std::vector<std::string>& values);

  // Writes what is pending and gives the exit status.
  int finish();

  // The lines of the file `name` ("-" for standard input) to `command`, in
  // the same bounded memory as standard input's. A file that cannot be
  // opened or read, and a line too long to hold, is a fault named after
  // the file. How the reading ended:
  enum class FileEnd { kEnded, kFailed, kStopped };
  FileEnd feedFile(LineCommand& command, std::string_view name);

  // How a file is named in diagnostics and before output lines: as given,
  // non-printable bytes as \xHH; standard input as "(standard input)".
  static std::string fileLabel(std::string_view name);

  // A fault that is no refusal of a value (an unreadable file, a bad
  // list entry): "ipconv: TEXT" on standard error.
  void fault(std::string_view text);
  [[nodiscard]] bool faulted() const { return faulted_; }

  // For commands whose status is their own (match: 0 when a line was
  // selected, 1 when none): writes what is pending and gives `status`, or
  // kExitTrouble after a fault, or `writeFailed` after a failed write. A
  // command whose 1 is an answer gives 2 there, as grep and cmp do, so
  // that a failure cannot be read as one.
  int finishWith(int status, int writeFailed = kExitNone);

 private:
  template <bool kBlocks>
  void forEachInputLine(Command& command);
  void writeBoth();
  void writePending();
  std::string& startDiagnostic(std::size_t line);
  // A refusal's diagnostic starts in `text`, or nowhere with -q.
  std::string& startRefusal(std::size_t line);

  const CommandLineStreams& io_;
  OutputBuffer out_;
  OutputBuffer err_;
  bool anyRefused_ = false;
  std::size_t refusals_ = 0;
  bool quiet_ = false;
  bool refusalsAreData_ = false;
  std::string discarded_;
  bool faulted_ = false;
  bool readFailed_ = false;
  int readErrno_ = 0;
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_RUN_H
