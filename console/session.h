// One run of a command of the command line: where its values come from
// (the arguments, or the lines of standard input or of files), where its
// results and diagnostics go, the line numbers, and the exit status.
#ifndef IPCONV_CONSOLE_SESSION_H
#define IPCONV_CONSOLE_SESSION_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "address/result.h"
#include "command_interfaces.h"
#include "command_line.h"
#include "exit_status.h"
#include "streams/output_buffer.h"

namespace ipconv {

class BlockWork;
class LineReader;

// Results and diagnostics are collected and written in large blocks, or
// line by line to a terminal. Diagnostics go out with the block of results
// they belong to, so that after a write fails nothing more is converted or
// reported than that failure. What is pending goes out before every read
// of standard input that may wait, so that a program that sends a line
// and waits for its answer gets it.
class Session {
 public:
  explicit Session(const CommandLineStreams& streams);

  // How the reading of an input ended: at its end, at a read that failed,
  // or before its end, when the command asked no more or output failed.
  enum class InputEnd : std::uint8_t { kEnded, kFailed, kStopped };

  // Where a command appends whole lines of results.
  std::string& out() { return out_.text(); }

  // A diagnostic for a refused value: "ipconv: line 3: 'value': reason",
  // or "ipconv: 'value': reason" for an argument (line 0).
  void refuse(std::string_view value, std::size_t lineNumber, const Refusal& refusal);
  // The same for a value of a named place, such as a list file's line:
  // "ipconv: blocklist:3: 'value': reason".
  void refuseInFile(std::string_view place, std::string_view value, const Refusal& refusal);
  // The same with a reason built for the occasion, which no refusal's
  // fixed message can say ("128 addresses missing").
  void refuse(std::string_view value, std::size_t lineNumber, std::string_view reason);

  // A hint after a refusal's diagnostic, for a value that a newcomer may
  // have meant otherwise: "ipconv: hint: TEXT". Nothing with -q, and only
  // the first of a run: a stream of such values would otherwise get one
  // after every line.
  void hint(std::string_view text);

  // A fault that is no refusal of a value (an unreadable file, a bad
  // list entry): "ipconv: TEXT" on standard error.
  void fault(std::string_view text);
  [[nodiscard]] bool faulted() const { return faulted_; }

  // After a unit of output (a value's lines): writes what is pending if
  // a buffer is full enough, or output goes to a terminal.
  void flushIfDue();
  // Whether flushIfDue() would write now.
  [[nodiscard]] bool flushDue() const { return collecting_ || out_.due() || err_.due(); }

  [[nodiscard]] bool outputFailed() const { return out_.failed(); }
  // A part's: here one thread would read on, having written what it has.
  void markRead();
  // Whether diagnostics are pending, not yet written.
  [[nodiscard]] bool diagnosed() const { return !err_.empty(); }

  // How many values were refused so far, lines too long among them.
  [[nodiscard]] std::size_t refusals() const { return refusals_; }

  // -q: refusals go without a diagnostic. Failed reads and writes are
  // still reported.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  // --null: a refused value is data, written as the null text, and leaves
  // the exit status as it is.
  void setRefusalsAreData(bool data) { refusalsAreData_ = data; }
  // -j N: how many threads may work a regular file's lines. Output,
  // diagnostics and status are those of one thread whatever the number.
  void setJobs(unsigned jobs) { jobs_ = jobs; }

  // Feeds `command` the values after the command's name: the arguments, or
  // else (and for a lone "-") the lines of standard input; then finishes
  // it, and ends the session (end()).
  int feed(ValueCommand& command, const std::vector<std::string>& values);
  // Feeds `command` the lines of each file (standard input for "-", and
  // when there is none), as grep reads its FILEs: a file that cannot be
  // read is a fault that names it, and the others are still read. The
  // diagnostics of a named file's lines name it: "ipconv: access.log:3: ".
  int feedFiles(ValueCommand& command, const std::vector<std::string>& files);

  // The lines of the file `name` ("-" for standard input) to `handler`, in
  // the same bounded memory as standard input's. A file that cannot be
  // opened or read, and a line too long to hold, is a fault named after
  // the file.
  InputEnd feedFile(FileLineHandler& handler, std::string_view name);

  // What status 1 says of a command: that something failed (a value was
  // refused, a write failed), as for the conversions; or that the answer
  // is no (no line selected, two lists differ, entries overlap), and then
  // a refused value and a failed write give 2, as grep's and cmp's do, so
  // that no failure can be read as an answer.
  enum class StatusOne : std::uint8_t { kFailure, kNo };

  // Writes what is pending and gives the exit status: that of a failed
  // write or read of standard input, else kExitTrouble after a fault, else
  // that of a refused value (none as data with --null), else `answer`.
  int end(int answer = kExitOk, StatusOne one = StatusOne::kFailure);

 private:
  // What a thread that works one block of a file writes to, collected
  // for the run's session to take in order (absorb()).
  struct Part {};
  Session(const Session& run, Part part);
  // Where a part's flushIfDue() was called: its output and diagnostics'
  // sizes then, where the run's session may write when it takes them.
  struct Mark {
    std::size_t out;
    std::size_t err;
  };
  // Where one thread would have read on, having written what it had: after
  // the first `marks` marks, at those sizes.
  struct ReadPoint {
    std::size_t marks;
    std::size_t out;
    std::size_t err;
  };

  template <bool kBlocks, typename Take, typename TooLong>
  InputEnd forEachLine(LineReader& reader, std::size_t first, Take take, TooLong tooLong);
  void feedValueLines(ValueCommand& command);
  // The lines of `lines` (a LineReader, or a part's block) to the command:
  // `lines` is called with std::bool_constant<kBlocks>, take and tooLong.
  template <typename Lines>
  InputEnd valueLines(ValueCommand& command, Lines each);
  template <typename Lines>
  InputEnd fileLines(FileLineHandler& handler, const std::string& label, Lines each);
  auto fromReader(LineReader& reader, std::size_t first = 1) {
    return [this, &reader, first](auto blocks, auto take, auto tooLong) {
      return forEachLine<decltype(blocks)::value>(reader, first, take, tooLong);
    };
  }
  // A part session and a `Own` of its own (a command's or a handler's,
  // from make()) for each slot; false when -j allows one thread only, or
  // make() gives none: that command cannot be parted.
  template <typename Own, typename Make>
  bool makeParts(Make make, std::vector<std::unique_ptr<Own>>& own,
                 std::vector<std::unique_ptr<Session>>& parts);
  // Works the file in `slots` parts of about `blockSize` bytes.
  void workParts(int descriptor, std::size_t blockSize, std::size_t slots, BlockWork& work,
                 InputEnd& howEnded, int& error);
  // The lines of the regular file `descriptor` in parts, when -j allows
  // more than one thread and the command can be parted; false, having read
  // nothing, when not. `error` gets a failed read's errno.
  bool valueLinesInParts(const ValueCommand& command, int descriptor, InputEnd& howEnded,
                         int& error);
  bool fileLinesInParts(FileLineHandler& handler, int descriptor, const std::string& label,
                        InputEnd& howEnded, int& error);
  // Appends a part's output and diagnostics, writing where this session
  // would have written had it made them, and takes its counts. False
  // once output failed.
  bool absorb(Session& part);
  void clearPart();
  void takeHint(Session& part);
  void writeDue(std::string_view out, std::string_view err);
  void writeRead(std::string_view out, std::string_view err);
  char* writeHead(char* at, std::size_t lineNumber) const;
  void refuseValue(ValueCommand& command, std::string_view value, std::size_t lineNumber,
                   const Refusal& refusal);
  void writeBoth();
  void writePending();
  std::string& startDiagnostic(std::size_t lineNumber);
  // Counts a refusal, and says whether it is diagnosed (not with -q).
  bool countRefusal();
  // A refusal's diagnostic starts in the text returned, or nowhere with -q.
  std::string& startRefusal(std::size_t lineNumber);

  const CommandLineStreams& io_;
  OutputBuffer out_;
  OutputBuffer err_;
  bool anyRefused_ = false;
  std::size_t refusals_ = 0;
  bool quiet_ = false;
  bool hinted_ = false;
  bool refusalsAreData_ = false;
  std::string discarded_;
  bool faulted_ = false;
  bool readFailed_ = false;
  int readErrno_ = 0;
  unsigned jobs_ = 1;
  // The named file whose lines are read, for their diagnostics.
  std::string place_;
  // A part's: whether it only collects, its marks, and where its hint is.
  bool collecting_ = false;
  std::vector<Mark> marks_;
  std::vector<ReadPoint> reads_;
  std::size_t hintAt_ = 0;
  std::size_t hintSize_ = 0;
};

// Each line of a block of whole lines, as block() and fileBlock() take
// them, to `visit` with its number and without its newline, for a command
// that cuts them itself; what is due goes out after each, and a failed
// write ends the block. Returns the number of the line after the last
// visited.
template <typename Visit>
std::size_t forEachLineOfBlock(Session& session, std::string_view lines, std::size_t number,
                               Visit visit) {
  const char* at = lines.data();
  const char* const end = at + lines.size();
  while (at < end) {
    const auto* newline =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    const char* const lineEnd = newline != nullptr ? newline : end;
    visit(std::string_view(at, static_cast<std::size_t>(lineEnd - at)), number++);
    if (session.flushDue()) {
      session.flushIfDue();
      if (session.outputFailed()) {
        break;
      }
    }
    at = newline != nullptr ? newline + 1 : end;
  }
  return number;
}

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_SESSION_H
