// The two shapes of a command that a session feeds: one over values (the
// arguments, or the lines of standard input, each one value), and one over
// the whole lines of files (match, and the list files of the set commands).
#ifndef IPCONV_CONSOLE_COMMAND_INTERFACES_H
#define IPCONV_CONSOLE_COMMAND_INTERFACES_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "address/result.h"
#include "text/value_blanks.h"

namespace ipconv {

class Session;

// A command over values, one at a time: each argument, or each line of
// standard input. `lineNumber` is the value's input line, or 0 for an
// argument.
class ValueCommand {
 public:
  ValueCommand() = default;
  ValueCommand(const ValueCommand&) = delete;
  ValueCommand& operator=(const ValueCommand&) = delete;
  ValueCommand(ValueCommand&&) = delete;
  ValueCommand& operator=(ValueCommand&&) = delete;
  virtual ~ValueCommand() = default;

  // Before the first value: what heads the output.
  virtual void start(Session& /*session*/) {}

  // One value, blanks trimmed unless keepsBlanks(). A blank argument is a
  // value (and most commands refuse it); a blank input line is passed
  // too, as an empty value, so that a command may keep its output aligned
  // with the lines.
  //
  // Writes the value's result and returns nothing; or writes nothing and
  // returns the value's refusal, which the caller diagnoses and puts in
  // the output as standInForRefusal() or --null's text says. The result
  // of a command that the field layer may put over a field (the
  // conversions, show's json and tsv, anonymize) is at most one line.
  [[nodiscard]] virtual std::optional<Refusal> value(Session& session, std::string_view value,
                                                     std::size_t lineNumber) = 0;
  // What, if anything, stands in the output for a value that value()
  // refused: an empty line that keeps the output aligned with the input,
  // a row that says why.
  virtual void standInForRefusal(Session& /*session*/, std::string_view /*value*/,
                                 const Refusal& /*refusal*/) {}
  // value() for a line's value that is not blank, as one plain function
  // the field layer can call for each row: it appends the result without
  // value()'s newline, or appends nothing and returns the refusal, which
  // standInForRefusal() then follows as after value()'s. Null when value()
  // does more than that.
  using LineWriter = std::optional<Refusal> (*)(std::string_view value, std::string& out);
  [[nodiscard]] virtual LineWriter lineWriter() const { return nullptr; }
  // What, if anything, stands in the output for an input line too long to
  // be a value, which the session has refused already.
  virtual void standInForTooLong(Session& /*session*/, std::size_t /*lineNumber*/) {}

  // Whether value() takes each line or argument as it stands, blanks and
  // all: for a command that passes the rest of a line through.
  [[nodiscard]] virtual bool keepsBlanks() const { return false; }
  // Whether block() rather than value() takes standard input: many lines
  // at a time, for a command that finds where each ends itself.
  [[nodiscard]] virtual bool takesBlocks() const { return false; }
  // A block of whole lines of standard input, each with its newline but
  // for the input's last when it has none; the first is line
  // `firstNumber`. The command calls session.flushIfDue() where its output
  // ends with a whole line and session.flushDue(), and leaves it so at
  // the end. Returns the number of the line after the block's last.
  virtual std::size_t block(Session& /*session*/, std::string_view /*lines*/,
                            std::size_t firstNumber) {
    return firstNumber;
  }

  // After the last value, unless output failed.
  virtual void finish(Session& /*session*/) {}

  // --null's text where a value's result would stand: as it is, or, for a
  // result of many columns, in each of them, so that a table keeps its
  // shape.
  virtual void appendNull(std::string& out, std::string_view text) const { out += text; }

  // A command of its own for a thread that works a block of a file's
  // lines beside others (value() and the stand-ins only: start() and
  // finish() are this one's), over whatever this one shares read-only.
  // None where one value's output depends on the values before it, and
  // then one thread reads the lines.
  [[nodiscard]] virtual std::unique_ptr<ValueCommand> part() const { return nullptr; }
  // The bytes of input in such a block: fewer for a command that writes
  // much for each line, since a block's output is held until its turn.
  [[nodiscard]] virtual std::size_t partBlock() const;
};

// What takes the whole lines of a file, as they stand rather than as
// values.
class FileLineHandler {
 public:
  FileLineHandler() = default;
  FileLineHandler(const FileLineHandler&) = delete;
  FileLineHandler& operator=(const FileLineHandler&) = delete;
  FileLineHandler(FileLineHandler&&) = delete;
  FileLineHandler& operator=(FileLineHandler&&) = delete;
  virtual ~FileLineHandler() = default;

  // One line without its newline (a CR before it stays); `number` counts
  // from 1 in each file. False to read no further.
  virtual bool fileLine(Session& session, std::string_view line, std::size_t number) = 0;

  // Whether fileBlock() rather than fileLine() takes the lines: many at a
  // time, for a handler that cuts them itself or works several side by
  // side.
  [[nodiscard]] virtual bool takesBlocks() const { return false; }
  // A block of whole lines, as ValueCommand::block() takes them: each with
  // its newline but for the input's last when it has none, the first
  // line `firstNumber`; session.flushIfDue() called where the output ends
  // with a whole line, and no line worked after output failed. Returns the
  // number of the line after the block's last.
  virtual std::size_t fileBlock(Session& /*session*/, std::string_view /*lines*/,
                                std::size_t firstNumber) {
    return firstNumber;
  }

  // As ValueCommand::part(): a handler of its own for a thread that works
  // a block of the file, which starts where this one stands in it.
  [[nodiscard]] virtual std::unique_ptr<FileLineHandler> part() const { return nullptr; }
  // After the lines of a part's block, in input order: what the part
  // counted, taken into this one, and the part ready for another block.
  virtual void takePart(FileLineHandler& /*part*/) {}
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_COMMAND_INTERFACES_H
