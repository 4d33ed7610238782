#include "session.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <type_traits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "diagnostics.h"
#include "parallel_lines.h"
#include "streams/descriptor_input.h"
#include "streams/line_reader.h"
#include "streams/stream_failure.h"

namespace ipconv {
namespace {

// How a run of blocks ended, as a run of lines ends.
void takeEnd(const BlocksEnd& blocks, Session::InputEnd& howEnded, int& error) {
  howEnded = blocks.stopped  ? Session::InputEnd::kStopped
             : blocks.failed ? Session::InputEnd::kFailed
                             : Session::InputEnd::kEnded;
  error = blocks.error;
}

// A file opened for reading, closed when done with. Binary on Windows, as
// standard input is, so that lines end where they end on every system.
class OpenFile {
 public:
  // An empty name opens nothing.
  explicit OpenFile(const std::string& name) {
    if (!name.empty()) {
#ifdef _WIN32
      descriptor_ = _open(name.c_str(), _O_RDONLY | _O_BINARY);
#else
      descriptor_ = ::open(name.c_str(), O_RDONLY);
#endif
    }
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile(OpenFile&&) = delete;
  OpenFile& operator=(OpenFile&&) = delete;
  ~OpenFile() {
    if (descriptor_ >= 0) {
#ifdef _WIN32
      _close(descriptor_);
#else
      ::close(descriptor_);
#endif
    }
  }
  [[nodiscard]] int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};

std::string reasonOf(int error) {
  return error != 0 ? std::string(std::strerror(error)) : std::string("read error");
}

// The blocks' work, its start again, and their taking, as functions; a
// part says a line's number only in its diagnostics.
template <typename Work, typename Clear, typename Take>
class WorkOf final : public BlockWork {
 public:
  WorkOf(const std::vector<std::unique_ptr<Session>>& parts, Work work, Clear clear, Take take)
      : parts_(parts), work_(std::move(work)), clear_(std::move(clear)), take_(std::move(take)) {}
  bool work(std::size_t slot, LineReader& lines, std::size_t firstNumber) override {
    return work_(slot, lines, firstNumber);
  }
  [[nodiscard]] bool saysNumbers(std::size_t slot) const override {
    return parts_[slot]->diagnosed();
  }
  void clear(std::size_t slot) override { clear_(slot); }
  void readPoint(std::size_t slot) override { parts_[slot]->markRead(); }
  bool take(std::size_t slot) override { return take_(slot); }

 private:
  const std::vector<std::unique_ptr<Session>>& parts_;
  Work work_;
  Clear clear_;
  Take take_;
};

// Two blocks in flight for each thread: one worked, one read or waiting
// for its turn to be written.
constexpr unsigned kSlotsPerThread = 2;

}  // namespace

std::size_t ValueCommand::partBlock() const { return kPartBlock; }

// The one line loop, for standard input and files: each line (or with
// kBlocks, each block of lines) to `take`, which returns whether to go on
// (with kBlocks, the number of the line after the block), and each line
// too long to hold to `tooLong`, until the input ends or fails, `take`
// asks no more, or output fails. What is due goes out after each.
template <bool kBlocks, typename Take, typename TooLong>
Session::InputEnd Session::forEachLine(LineReader& reader, std::size_t first, Take take,
                                       TooLong tooLong) {
  for (std::size_t number = first; !outputFailed();) {
    switch (kBlocks ? reader.nextLines() : reader.next()) {
      case LineReader::Next::kLine:
        if constexpr (kBlocks) {
          number = take(reader.lines(), number);
        } else if (!take(reader.line(), number++)) {
          return InputEnd::kStopped;
        }
        break;
      case LineReader::Next::kTooLong:
        tooLong(number++);
        break;
      case LineReader::Next::kEnd:
        return InputEnd::kEnded;
      case LineReader::Next::kFailed:
        return InputEnd::kFailed;
    }
    flushIfDue();
  }
  return InputEnd::kStopped;
}

// A value that `command` refused: its diagnostic, and what stands for it.
void Session::refuseValue(ValueCommand& command, std::string_view value, std::size_t lineNumber,
                          const Refusal& refusal) {
  refuse(value, lineNumber, refusal);
  command.standInForRefusal(*this, value, refusal);
}

Session::Session(const CommandLineStreams& streams)
    : io_(streams),
      out_(streams.out, streams.outIsTerminal),
      err_(streams.err, streams.errIsTerminal) {}

// A part never writes: its buffers are the run's streams' only in name.
Session::Session(const Session& run, Part /*part*/)
    : io_(run.io_),
      out_(run.io_.out, false),
      err_(run.io_.err, false),
      quiet_(run.quiet_),
      refusalsAreData_(run.refusalsAreData_),
      place_(run.place_),
      collecting_(true) {}

// The diagnostic a filter over a file of bad values writes for every
// line, so it is written whole in place, its head with it.
void Session::refuse(std::string_view value, std::size_t lineNumber, const Refusal& refusal) {
  if (!countRefusal()) {
    return;
  }
  std::string& text = err_.text();
  const std::size_t start = text.size();
  // The head, a line number and ": " take under 48 bytes besides the
  // file's name.
  text.resize(start + 48 + place_.size() + refusedValueLineRoom(value, refusal));
  char* const first = &text[start];
  char* at = writeHead(first, lineNumber);
  at = writeRefusedValueLine(at, value, refusal);
  text.resize(start + static_cast<std::size_t>(at - first));
}

void Session::refuseInFile(std::string_view place, std::string_view value, const Refusal& refusal) {
  std::string& text = startRefusal(0);
  text += place;
  text += ": ";
  appendRefusedValueLine(text, value, refusal);
}

void Session::refuse(std::string_view value, std::size_t lineNumber, std::string_view reason) {
  std::string& text = startRefusal(lineNumber);
  appendQuoted(text, value);
  text += ": ";
  text += reason;
  text += '\n';
}

void Session::hint(std::string_view text) {
  if (quiet_ || hinted_) {
    return;
  }
  hinted_ = true;
  std::string& diagnostic = err_.text();
  hintAt_ = diagnostic.size();
  diagnostic += "ipconv: hint: ";
  diagnostic += text;
  diagnostic += '\n';
  hintSize_ = diagnostic.size() - hintAt_;
}

void Session::fault(std::string_view text) {
  faulted_ = true;
  std::string& diagnostic = err_.text();
  diagnostic += "ipconv: ";
  diagnostic += text;
  diagnostic += '\n';
}

void Session::markRead() {
  reads_.push_back(ReadPoint{marks_.size(), out_.text().size(), err_.text().size()});
}

void Session::flushIfDue() {
  if (collecting_) {
    const Mark mark{out_.text().size(), err_.text().size()};
    if (marks_.empty() || marks_.back().out != mark.out || marks_.back().err != mark.err) {
      marks_.push_back(mark);
    }
    return;
  }
  if (out_.due()) {
    writeBoth();
  } else if (err_.due()) {
    err_.write();
  }
}

int Session::feed(ValueCommand& command, const std::vector<std::string>& values) {
  command.start(*this);
  if (values.empty() || (values.size() == 1 && values[0] == "-")) {
    feedValueLines(command);
  } else {
    const bool keepsBlanks = command.keepsBlanks();
    for (std::size_t i = 0; i < values.size() && !outputFailed(); ++i) {
      const std::string_view value = keepsBlanks ? values[i] : trimmed(values[i]);
      if (const auto refusal = command.value(*this, value, 0)) {
        refuseValue(command, value, 0, *refusal);
      }
      flushIfDue();
    }
  }
  if (!outputFailed()) {
    command.finish(*this);
  }
  return end();
}

int Session::feedFiles(ValueCommand& command, const std::vector<std::string>& files) {
  command.start(*this);
  if (files.empty()) {
    feedValueLines(command);
  }
  for (std::size_t i = 0; i < files.size() && !outputFailed(); ++i) {
    const std::string& name = files[i];
    if (name == "-") {
      feedValueLines(command);
      continue;
    }
    const std::string label = fileLabel(name);
    errno = 0;
    const OpenFile file(name);
    if (file.descriptor() < 0) {
      fault(label + ": " + reasonOf(errno));
      continue;
    }
    place_ = label;
    InputEnd howEnded = InputEnd::kEnded;
    int error = 0;
    if (!valueLinesInParts(command, file.descriptor(), howEnded, error)) {
      DescriptorInput input(file.descriptor());
      std::istream fileStream(&input);
      LineReader reader(fileStream, [this] { writePending(); });
      howEnded = valueLines(command, fromReader(reader));
      error = reader.error();
    }
    place_.clear();
    if (howEnded == InputEnd::kFailed) {
      fault(label + ": " + reasonOf(error));
    }
  }
  if (!outputFailed()) {
    command.finish(*this);
  }
  return end();
}

Session::InputEnd Session::feedFile(FileLineHandler& handler, std::string_view name) {
  const bool standardInput = name == "-";
  const std::string label = fileLabel(name);
  errno = 0;
  const OpenFile file(standardInput ? std::string() : std::string(name));
  if (!standardInput && file.descriptor() < 0) {
    fault(label + ": " + reasonOf(errno));
    return InputEnd::kFailed;
  }
  InputEnd howEnded = InputEnd::kEnded;
  int error = 0;
  if (!fileLinesInParts(handler, standardInput ? io_.inDescriptor : file.descriptor(), label,
                        howEnded, error)) {
    DescriptorInput input(file.descriptor());
    std::istream fileStream(&input);
    LineReader reader(standardInput ? io_.in : fileStream, [this] { writePending(); });
    howEnded = fileLines(handler, label, fromReader(reader));
    error = reader.error();
  }
  if (howEnded == InputEnd::kFailed) {
    fault(label + ": " + reasonOf(error));
  }
  return howEnded;
}

template <typename Lines>
Session::InputEnd Session::fileLines(FileLineHandler& handler, const std::string& label,
                                     Lines each) {
  // Only so much of a line is held, and a line is taken as a whole or not
  // at all: one that cannot be held is neither, and the session says so.
  const auto tooLong = [this, &label](std::size_t number) {
    fault(label + ":" + std::to_string(number) + ": " + std::string(kLineTooLong));
  };
  if (handler.takesBlocks()) {
    return each(
        std::true_type{},
        [this, &handler](std::string_view lines, std::size_t number) {
          return handler.fileBlock(*this, lines, number);
        },
        tooLong);
  }
  return each(
      std::false_type{},
      [this, &handler](std::string_view line, std::size_t number) {
        return handler.fileLine(*this, line, number);
      },
      tooLong);
}

template <typename Own, typename Make>
bool Session::makeParts(Make make, std::vector<std::unique_ptr<Own>>& own,
                        std::vector<std::unique_ptr<Session>>& parts) {
  if (jobs_ <= 1) {
    return false;
  }
  const std::size_t slots = std::size_t{kSlotsPerThread} * jobs_;
  for (std::size_t i = 0; i < slots; ++i) {
    own.push_back(make());
    if (!own.back()) {
      return false;
    }
    parts.push_back(std::unique_ptr<Session>(new Session(*this, Part{})));
  }
  return true;
}

void Session::workParts(int descriptor, std::size_t blockSize, std::size_t slots, BlockWork& work,
                        InputEnd& howEnded, int& error) {
  // As one thread writes what it has before its first read.
  writePending();
  takeEnd(workBlocks(descriptor, jobs_, slots, partBlockSize(blockSize), work), howEnded, error);
}

bool Session::valueLinesInParts(const ValueCommand& command, int descriptor, InputEnd& howEnded,
                                int& error) {
  std::vector<std::unique_ptr<ValueCommand>> commands;
  std::vector<std::unique_ptr<Session>> parts;
  if (!isRegularFile(descriptor) ||
      !makeParts([&command] { return command.part(); }, commands, parts)) {
    return false;
  }
  WorkOf work(
      parts,
      [&](std::size_t slot, LineReader& lines, std::size_t first) {
        Session& part = *parts[slot];
        return part.valueLines(*commands[slot], part.fromReader(lines, first)) != InputEnd::kFailed;
      },
      [&](std::size_t slot) {
        parts[slot]->clearPart();
        commands[slot] = command.part();
      },
      [&](std::size_t slot) { return absorb(*parts[slot]); });
  workParts(descriptor, command.partBlock(), parts.size(), work, howEnded, error);
  return true;
}

bool Session::fileLinesInParts(FileLineHandler& handler, int descriptor, const std::string& label,
                               InputEnd& howEnded, int& error) {
  std::vector<std::unique_ptr<FileLineHandler>> handlers;
  std::vector<std::unique_ptr<Session>> parts;
  if (!isRegularFile(descriptor) ||
      !makeParts([&handler] { return handler.part(); }, handlers, parts)) {
    return false;
  }
  std::vector<InputEnd> ends(parts.size(), InputEnd::kEnded);
  WorkOf work(
      parts,
      [&](std::size_t slot, LineReader& lines, std::size_t first) {
        Session& part = *parts[slot];
        ends[slot] = part.fileLines(*handlers[slot], label, part.fromReader(lines, first));
        return ends[slot] != InputEnd::kFailed;
      },
      [&](std::size_t slot) {
        parts[slot]->clearPart();
        handlers[slot] = handler.part();
      },
      [&](std::size_t slot) {
        const bool written = absorb(*parts[slot]);
        handler.takePart(*handlers[slot]);
        return written && ends[slot] != InputEnd::kStopped;
      });
  workParts(descriptor, kPartBlock, parts.size(), work, howEnded, error);
  return true;
}

// The part's bytes go in as they would have come from this session's own
// lines: up to each mark where this session's buffers would be due, and
// there written, so that a terminal gets each line at once and the two
// streams interleave as they do with one thread.
bool Session::absorb(Session& part) {
  takeHint(part);
  refusals_ += part.refusals_;
  anyRefused_ = anyRefused_ || part.anyRefused_;
  faulted_ = faulted_ || part.faulted_;
  const std::string_view partOut = part.out_.text();
  const std::string_view partErr = part.err_.text();
  std::size_t outAt = 0;
  std::size_t errAt = 0;
  const auto marksBegin = part.marks_.begin();
  const auto marksEnd = part.marks_.end();
  std::size_t read = 0;  // the next of the part's reads
  for (auto mark = marksBegin;;) {
    // The next mark where a buffer is due: the marks grow in both sizes,
    // so it is found without a look at every line's.
    const std::size_t wantOut = outAt + out_.room();
    const std::size_t wantErr = errAt + err_.room();
    const auto due = std::min(
        std::lower_bound(mark, marksEnd, wantOut,
                         [](const Mark& each, std::size_t size) { return each.out < size; }),
        std::lower_bound(mark, marksEnd, wantErr,
                         [](const Mark& each, std::size_t size) { return each.err < size; }));
    if (read < part.reads_.size() &&
        part.reads_[read].marks <= static_cast<std::size_t>(due - marksBegin)) {
      // One thread would read on here, having written what it has.
      const ReadPoint& point = part.reads_[read++];
      writeRead(partOut.substr(outAt, point.out - outAt), partErr.substr(errAt, point.err - errAt));
      outAt = point.out;
      errAt = point.err;
      if (outputFailed()) {
        part.clearPart();
        return false;
      }
      mark = marksBegin + static_cast<std::ptrdiff_t>(point.marks);
      continue;
    }
    if (due == marksEnd) {
      break;
    }
    mark = due + 1;
    writeDue(partOut.substr(outAt, due->out - outAt), partErr.substr(errAt, due->err - errAt));
    outAt = due->out;
    errAt = due->err;
    if (outputFailed()) {
      part.clearPart();
      return false;
    }
  }
  out_.text() += partOut.substr(outAt);
  err_.text() += partErr.substr(errAt);
  part.clearPart();
  return !outputFailed();
}

// What flushIfDue() and writeBoth() would write with the slices appended,
// the slices written after what is pending rather than copied to it first.
void Session::writeDue(std::string_view out, std::string_view err) {
  if (out.size() >= out_.room()) {
    if (out_.write(out)) {
      err_.write(err);
    } else {
      err_.discard();
    }
  } else {
    out_.text() += out;
    err_.write(err);
  }
}

// What writePending() would write with the slices appended.
void Session::writeRead(std::string_view out, std::string_view err) {
  if (out_.empty() && out.empty() && err_.empty() && err.empty()) {
    return;
  }
  if (out_.write(out)) {
    err_.write(err);
  } else {
    err_.discard();
  }
}

// A run's hint is given once: a part's, when the run has given it, goes.
void Session::takeHint(Session& part) {
  if (!part.hinted_) {
    return;
  }
  if (hinted_) {
    part.err_.text().erase(part.hintAt_, part.hintSize_);
    const auto after = [&part](std::size_t& err) {
      if (err > part.hintAt_) {
        err -= part.hintSize_;
      }
    };
    for (Mark& mark : part.marks_) {
      after(mark.err);
    }
    for (ReadPoint& point : part.reads_) {
      after(point.err);
    }
  }
  hinted_ = true;
}

void Session::clearPart() {
  out_.discard();
  err_.discard();
  marks_.clear();
  reads_.clear();
  refusals_ = 0;
  anyRefused_ = false;
  faulted_ = false;
  hinted_ = false;
}

int Session::end(int answer, StatusOne one) {
  const int failure = one == StatusOne::kNo ? kExitTrouble : kExitNone;
  writeBoth();
  if (out_.failed()) {
    reportWriteFailure(io_.err, out_.error(), out_.readerGone());
    return failure;
  }
  if (readFailed_) {
    return reportStreamFailure(io_.err, kReadFailure, readErrno_);
  }
  if (faulted_) {
    return kExitTrouble;
  }
  return anyRefused_ ? failure : answer;
}

// Standard input's lines as values. Each read of a file or a full pipe
// brings a large block, so a bulk run still writes in large blocks. The
// loop is made once for each kind of command, so that none asks which on
// every line.
void Session::feedValueLines(ValueCommand& command) {
  InputEnd howEnded = InputEnd::kEnded;
  int error = 0;
  if (!valueLinesInParts(command, io_.inDescriptor, howEnded, error)) {
    LineReader reader(io_.in, [this] { writePending(); });
    howEnded = valueLines(command, fromReader(reader));
    error = reader.error();
  }
  if (howEnded == InputEnd::kFailed) {
    readFailed_ = true;
    readErrno_ = error;
  }
}

template <typename Lines>
Session::InputEnd Session::valueLines(ValueCommand& command, Lines each) {
  const auto tooLong = [this, &command](std::size_t number) {
    std::string& text = startRefusal(number);
    text += kLineTooLong;
    text += '\n';
    command.standInForTooLong(*this, number);
  };
  if (command.takesBlocks()) {
    return each(
        std::true_type{},
        [this, &command](std::string_view lines, std::size_t number) {
          return command.block(*this, lines, number);
        },
        tooLong);
  }
  if (command.keepsBlanks()) {
    return each(
        std::false_type{},
        [this, &command](std::string_view line, std::size_t number) {
          const std::string_view value = line;
          if (const auto refusal = command.value(*this, value, number)) {
            refuseValue(command, value, number, *refusal);
          }
          return true;
        },
        tooLong);
  }
  return each(
      std::false_type{},
      [this, &command](std::string_view line, std::size_t number) {
        const std::string_view value = trimmed(line);
        if (const auto refusal = command.value(*this, value, number)) {
          refuseValue(command, value, number, *refusal);
        }
        return true;
      },
      tooLong);
}

// Results first: the diagnostics of results that could not be written
// are dropped with them.
void Session::writeBoth() {
  if (out_.write()) {
    err_.write();
  } else {
    err_.discard();
  }
}

void Session::writePending() {
  if (!out_.text().empty() || !err_.text().empty()) {
    writeBoth();
  }
}

bool Session::countRefusal() {
  ++refusals_;
  anyRefused_ = anyRefused_ || !refusalsAreData_;
  return !quiet_;
}

std::string& Session::startRefusal(std::size_t lineNumber) {
  if (!countRefusal()) {
    discarded_.clear();
    return discarded_;
  }
  return startDiagnostic(lineNumber);
}

// "ipconv: line 3: ", "ipconv: access.log:3: " for a named file's line,
// or "ipconv: " for an argument.
char* Session::writeHead(char* at, std::size_t lineNumber) const {
  constexpr std::string_view kProgram = "ipconv: ";
  at = std::copy(kProgram.begin(), kProgram.end(), at);
  if (lineNumber == 0) {
    return at;
  }
  if (place_.empty()) {
    at = std::copy_n("line ", 5, at);
  } else {
    at = std::copy(place_.begin(), place_.end(), at);
    *at++ = ':';
  }
  at = std::to_chars(at, at + 24, lineNumber).ptr;
  *at++ = ':';
  *at++ = ' ';
  return at;
}

std::string& Session::startDiagnostic(std::size_t lineNumber) {
  std::string& text = err_.text();
  if (lineNumber == 0) {
    text += "ipconv: ";
    return text;
  }
  // Built whole in place: a filter over a file of refused values writes
  // one for every line.
  const std::size_t start = text.size();
  text.resize(start + 48 + place_.size());
  char* const first = &text[start];
  text.resize(start + static_cast<std::size_t>(writeHead(first, lineNumber) - first));
  return text;
}

}  // namespace ipconv
