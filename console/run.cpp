#include "run.h"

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

#include "streams/descriptor_input.h"
#include "streams/line_reader.h"
#include "streams/stream_failure.h"

namespace ipconv {
namespace {

// A value in a diagnostic is cut to this many bytes, its length given.
constexpr std::size_t kShownBytes = 64;

// No part of a line too long to be a value is shown, since no part of it
// is kept.
constexpr std::string_view kLineTooLong = "line too long (over 65536 bytes)\n";
static_assert(LineReader::kLongestLine == 65536, "the message names the longest line");

constexpr char kHexDigits[] = "0123456789abcdef";

bool isPrintable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && c != '\\';
}

// Runs of printable bytes go in with one append each: a filter over a
// file of refused values writes one of these for every line.
void appendPrintable(std::string& out, std::string_view value) {
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t run = i;
    while (run < value.size() && isPrintable(value[run])) {
      ++run;
    }
    out.append(value.data() + i, run - i);
    if (run == value.size()) {
      return;
    }
    const auto byte = static_cast<unsigned char>(value[run]);
    const char escaped[] = {'\\', 'x', kHexDigits[byte >> 4U], kHexDigits[byte & 0xFU]};
    out.append(escaped, sizeof escaped);
    i = run + 1;
  }
}

void appendShown(std::string& out, std::string_view value) {
  out += '\'';
  appendPrintable(out, value.substr(0, kShownBytes));
  out += '\'';
  if (value.size() > kShownBytes) {
    out += "... (";
    out += std::to_string(value.size());
    out += " bytes)";
  }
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

}  // namespace

std::string shown(std::string_view value) {
  std::string out;
  appendShown(out, value);
  return out;
}

void appendReason(std::string& out, const Refusal& refusal) {
  out += refusal.message;
  if (refusal.position > 0) {
    char at[32] = " (at ";
    char* end = std::to_chars(at + 5, std::end(at) - 1, refusal.position).ptr;
    *end++ = ')';
    out.append(at, static_cast<std::size_t>(end - at));
  }
}

Run::Run(const CommandLineStreams& streams)
    : io_(streams),
      out_(streams.out, streams.outIsTerminal),
      err_(streams.err, streams.errIsTerminal) {}

// The diagnostic of a refused value, the one a filter over a file of bad
// values writes for every line, is written in place: room for its longest
// form is made at once and its pieces are copied into it, where appending
// them one by one took longer than reading and refusing the value.
void Run::refuse(std::string_view value, std::size_t line, const Refusal& refusal) {
  std::string& text = startRefusal(line);
  const std::size_t start = text.size();
  const std::string_view cut = value.substr(0, kShownBytes);
  // Quotes, ": ", " (at N)", "... (N bytes)" and the newline: under 80.
  text.resize(start + 4 * cut.size() + refusal.message.size() + 80);
  char* const first = &text[start];
  char* at = first;
  *at++ = '\'';
  for (const char c : cut) {
    if (isPrintable(c)) {
      *at++ = c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      *at++ = '\\';
      *at++ = 'x';
      *at++ = kHexDigits[byte >> 4U];
      *at++ = kHexDigits[byte & 0xFU];
    }
  }
  *at++ = '\'';
  if (value.size() > kShownBytes) {
    at = std::copy_n("... (", 5, at);
    at = std::to_chars(at, at + 24, value.size()).ptr;
    at = std::copy_n(" bytes)", 7, at);
  }
  at = std::copy_n(": ", 2, at);
  at = std::copy(refusal.message.begin(), refusal.message.end(), at);
  if (refusal.position > 0) {
    at = std::copy_n(" (at ", 5, at);
    at = std::to_chars(at, at + 24, refusal.position).ptr;
    *at++ = ')';
  }
  *at++ = '\n';
  text.resize(start + static_cast<std::size_t>(at - first));
}

void Run::refuseAt(std::string_view place, std::string_view value, const Refusal& refusal) {
  std::string& text = startRefusal(0);
  text += place;
  text += ": ";
  appendShown(text, value);
  text += ": ";
  appendReason(text, refusal);
  text += '\n';
}

void Run::refuse(std::string_view value, std::size_t line, std::string_view reason) {
  std::string& text = startRefusal(line);
  appendShown(text, value);
  text += ": ";
  text += reason;
  text += '\n';
}

void Run::hint(std::string_view text) {
  if (quiet_) {
    return;
  }
  std::string& diagnostic = err_.text();
  diagnostic += "ipconv: hint: ";
  diagnostic += text;
  diagnostic += '\n';
}

void Run::lineDone() {
  if (out_.due()) {
    writeBoth();
  } else if (err_.due()) {
    err_.write();
  }
}

int Run::feed(Command& command, const std::vector<std::string>& values) {
  command.start(*this);
  if (values.empty() || (values.size() == 1 && values[0] == "-")) {
    if (command.takesLines()) {
      forEachInputLine<true>(command);
    } else {
      forEachInputLine<false>(command);
    }
  } else {
    for (std::size_t i = 0; i < values.size() && !outputFailed(); ++i) {
      command.value(*this, command.wholeLines() ? values[i] : trimmed(values[i]), 0);
      lineDone();
    }
  }
  if (!outputFailed()) {
    command.finish(*this);
  }
  return finish();
}

int Run::finish() {
  writeBoth();
  if (out_.failed()) {
    return reportWriteFailure(io_.err, out_.error(), out_.readerGone());
  }
  if (readFailed_) {
    return reportStreamFailure(io_.err, kReadFailure, readErrno_);
  }
  return anyRefused_ ? kExitNone : kExitOk;
}

std::string Run::fileLabel(std::string_view name) {
  if (name == "-") {
    return "(standard input)";
  }
  std::string label;
  appendPrintable(label, name);
  return label;
}

void Run::fault(std::string_view text) {
  faulted_ = true;
  std::string& diagnostic = err_.text();
  diagnostic += "ipconv: ";
  diagnostic += text;
  diagnostic += '\n';
}

int Run::finishWith(int status, int writeFailed) {
  writeBoth();
  if (out_.failed()) {
    reportWriteFailure(io_.err, out_.error(), out_.readerGone());
    return writeFailed;
  }
  return faulted_ ? kExitTrouble : status;
}

Run::FileEnd Run::feedFile(LineCommand& command, std::string_view name) {
  const bool standardInput = name == "-";
  const std::string label = fileLabel(name);
  errno = 0;
  const OpenFile file(standardInput ? std::string() : std::string(name));
  if (!standardInput && file.descriptor() < 0) {
    fault(label + ": " + reasonOf(errno));
    return FileEnd::kFailed;
  }
  DescriptorInput input(file.descriptor());
  std::istream fileStream(&input);
  LineReader reader(standardInput ? io_.in : fileStream, [this] { writePending(); });
  for (std::size_t number = 1; !outputFailed(); ++number) {
    switch (reader.next()) {
      case LineReader::Next::kLine:
        if (!command.line(*this, reader.line(), number)) {
          return FileEnd::kStopped;
        }
        break;
      case LineReader::Next::kTooLong:
        // Only so much of a line is held, and a line is selected or not as
        // a whole: one that cannot be held is neither, and the run says so.
        fault(label + ":" + std::to_string(number) + ": " +
              std::string(kLineTooLong.substr(0, kLineTooLong.size() - 1)));
        break;
      case LineReader::Next::kEnd:
        return FileEnd::kEnded;
      case LineReader::Next::kFailed:
        fault(label + ": " + reasonOf(reader.error()));
        return FileEnd::kFailed;
    }
    lineDone();
  }
  return FileEnd::kStopped;
}

// Instantiated once for commands that take a line at a time and once for
// those that take blocks of lines, so that neither loop asks which on
// every line.
template <bool kBlocks>
void Run::forEachInputLine(Command& command) {
  // Each read of a file or a full pipe brings a large block, so a bulk run
  // still writes in large blocks.
  LineReader reader(io_.in, [this] { writePending(); });
  const bool whole = command.wholeLines();
  for (std::size_t number = 1; !outputFailed();) {
    switch (kBlocks ? reader.nextLines() : reader.next()) {
      case LineReader::Next::kLine:
        if constexpr (kBlocks) {
          number = command.lines(*this, reader.lines(), number);
        } else {
          command.value(*this, whole ? reader.line() : trimmed(reader.line()), number++);
        }
        break;
      case LineReader::Next::kTooLong:
        startRefusal(number) += kLineTooLong;
        command.tooLong(*this, number++);
        break;
      case LineReader::Next::kEnd:
        return;
      case LineReader::Next::kFailed:
        readFailed_ = true;
        readErrno_ = reader.error();
        return;
    }
    lineDone();
  }
}

// Results first: the diagnostics of results that could not be written
// are dropped with them.
void Run::writeBoth() {
  if (out_.write()) {
    err_.write();
  } else {
    err_.discard();
  }
}

void Run::writePending() {
  if (!out_.text().empty() || !err_.text().empty()) {
    writeBoth();
  }
}

std::string& Run::startRefusal(std::size_t line) {
  ++refusals_;
  anyRefused_ = anyRefused_ || !refusalsAreData_;
  if (quiet_) {
    discarded_.clear();
    return discarded_;
  }
  return startDiagnostic(line);
}

// "ipconv: line 3: ", or "ipconv: " for an argument.
std::string& Run::startDiagnostic(std::size_t line) {
  std::string& text = err_.text();
  if (line == 0) {
    text += "ipconv: ";
    return text;
  }
  // Built whole and appended once, for the same reason as appendPrintable.
  char head[48] = "ipconv: line ";
  char* end = std::to_chars(head + 13, std::end(head) - 2, line).ptr;
  *end++ = ':';
  *end++ = ' ';
  text.append(head, static_cast<std::size_t>(end - head));
  return text;
}

}  // namespace ipconv
