#include "session.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <ostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "diagnostics.h"
#include "streams/descriptor_input.h"
#include "streams/line_reader.h"
#include "streams/stream_failure.h"

namespace ipconv {
namespace {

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

}  // namespace

// The one line loop, for standard input and files: each line (or with
// kBlocks, each block of lines) to `take`, which returns whether to go on
// (with kBlocks, the number of the line after the block), and each line
// too long to hold to `tooLong`, until the input ends or fails, `take`
// asks no more, or output fails. What is due goes out after each.
template <bool kBlocks, typename Take, typename TooLong>
Session::InputEnd Session::forEachLine(LineReader& reader, Take take, TooLong tooLong) {
  for (std::size_t number = 1; !outputFailed();) {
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

// The diagnostic a filter over a file of bad values writes for every
// line, so it is written whole in place, its head with it.
void Session::refuse(std::string_view value, std::size_t lineNumber, const Refusal& refusal) {
  if (!countRefusal()) {
    return;
  }
  constexpr std::string_view kHead = "ipconv: line ";
  std::string& text = err_.text();
  const std::size_t start = text.size();
  // The head, a line number and ": " take under 48 bytes.
  text.resize(start + 48 + refusedValueLineRoom(value, refusal));
  char* const first = &text[start];
  char* at = std::copy(kHead.begin(), kHead.end() - (lineNumber == 0 ? 5 : 0), first);
  if (lineNumber > 0) {
    at = std::to_chars(at, at + 24, lineNumber).ptr;
    at = std::copy_n(": ", 2, at);
  }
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
  diagnostic += "ipconv: hint: ";
  diagnostic += text;
  diagnostic += '\n';
}

void Session::fault(std::string_view text) {
  faulted_ = true;
  std::string& diagnostic = err_.text();
  diagnostic += "ipconv: ";
  diagnostic += text;
  diagnostic += '\n';
}

void Session::flushIfDue() {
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

Session::InputEnd Session::feedFile(FileLineHandler& handler, std::string_view name) {
  const bool standardInput = name == "-";
  const std::string label = fileLabel(name);
  errno = 0;
  const OpenFile file(standardInput ? std::string() : std::string(name));
  if (!standardInput && file.descriptor() < 0) {
    fault(label + ": " + reasonOf(errno));
    return InputEnd::kFailed;
  }
  DescriptorInput input(file.descriptor());
  std::istream fileStream(&input);
  LineReader reader(standardInput ? io_.in : fileStream, [this] { writePending(); });
  const InputEnd howEnded = forEachLine<false>(
      reader,
      [this, &handler](std::string_view line, std::size_t number) {
        return handler.fileLine(*this, line, number);
      },
      // Only so much of a line is held, and a line is taken as a whole or
      // not at all: one that cannot be held is neither, and the session
      // says so.
      [this, &label](std::size_t number) {
        fault(label + ":" + std::to_string(number) + ": " + std::string(kLineTooLong));
      });
  if (howEnded == InputEnd::kFailed) {
    fault(label + ": " + reasonOf(reader.error()));
  }
  return howEnded;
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
  LineReader reader(io_.in, [this] { writePending(); });
  const auto tooLong = [this, &command](std::size_t number) {
    std::string& text = startRefusal(number);
    text += kLineTooLong;
    text += '\n';
    command.standInForTooLong(*this, number);
  };
  InputEnd howEnded = InputEnd::kEnded;
  if (command.takesBlocks()) {
    howEnded = forEachLine<true>(
        reader,
        [this, &command](std::string_view lines, std::size_t number) {
          return command.block(*this, lines, number);
        },
        tooLong);
  } else if (command.keepsBlanks()) {
    howEnded = forEachLine<false>(
        reader,
        [this, &command](std::string_view line, std::size_t number) {
          const std::string_view value = line;
          if (const auto refusal = command.value(*this, value, number)) {
            refuseValue(command, value, number, *refusal);
          }
          return true;
        },
        tooLong);
  } else {
    howEnded = forEachLine<false>(
        reader,
        [this, &command](std::string_view line, std::size_t number) {
          const std::string_view value = trimmed(line);
          if (const auto refusal = command.value(*this, value, number)) {
            refuseValue(command, value, number, *refusal);
          }
          return true;
        },
        tooLong);
  }
  if (howEnded == InputEnd::kFailed) {
    readFailed_ = true;
    readErrno_ = reader.error();
  }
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

// "ipconv: line 3: ", or "ipconv: " for an argument.
std::string& Session::startDiagnostic(std::size_t lineNumber) {
  std::string& text = err_.text();
  if (lineNumber == 0) {
    text += "ipconv: ";
    return text;
  }
  // Built whole and appended once: a filter over a file of refused values
  // writes one for every line.
  char head[48] = "ipconv: line ";
  char* at = std::to_chars(head + 13, std::end(head) - 2, lineNumber).ptr;
  *at++ = ':';
  *at++ = ' ';
  text.append(head, static_cast<std::size_t>(at - head));
  return text;
}

}  // namespace ipconv
