#include "field_layer.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <memory>

#include "parallel_lines.h"
#include "text/field_split.h"

namespace ipconv {
namespace {

constexpr std::string_view kTooFewFields = "too few fields";

// Field N of a line, or the whole line, goes to the command; its result
// takes the value's place in the line (or follows the line as a field of
// its own), and every other byte stays as it was. A command's result is
// its one output line; one that writes none (show, for a blank value)
// leaves the place empty. A refused value's place holds --null's text, or
// what the command puts in for a refusal.
//
// Standard input comes a block of lines at a time, found with their
// fields in one pass. What lies between one line's value and the next
// line's (the rest of the line, its newline, the start of the next) is
// one run of input bytes, and goes out in one copy.
class FieldLayer final : public ValueCommand {
 public:
  FieldLayer(ValueCommand& inner, const LineOptions& options)
      : inner_(inner),
        options_(options),
        innerKeepsBlanks_(inner.keepsBlanks()),
        writer_(inner.lineWriter()),
#ifdef IPCONV_FIELDS_AVX2
        avx2_(field_marks::kHasAvx2 && field_marks::marksFields(options.field, options.delimiter)),
#endif
        field_(options.field),
        delimiter_(options.delimiter),
        append_(options.append),
        nulls_(options.nulls ? &*options.nulls : nullptr) {
  }
  // A part's layer, over a part of the command that it keeps.
  FieldLayer(std::unique_ptr<ValueCommand> inner, const LineOptions& options)
      : FieldLayer(*inner, options) {
    owned_ = std::move(inner);
  }

  [[nodiscard]] std::unique_ptr<ValueCommand> part() const override {
    std::unique_ptr<ValueCommand> inner = inner_.part();
    if (!inner) {
      return nullptr;
    }
    return std::make_unique<FieldLayer>(std::move(inner), options_);
  }
  [[nodiscard]] std::size_t partBlock() const override { return inner_.partBlock(); }

  [[nodiscard]] bool keepsBlanks() const override { return true; }
  [[nodiscard]] bool takesBlocks() const override { return true; }

  // An argument: one line, whatever bytes it holds. What the line's value
  // is refused for is said here, so the line as a whole is never refused.
  std::optional<Refusal> value(Session& session, std::string_view line,
                               std::size_t number) override {
    FieldLine fields{0, line.size(), std::nullopt};
    if (field_ > 0) {
      fields.field = fieldOf(line, field_, delimiter_);
    }
    Copy copy{session.out(), line};
    put(session, copy, fields, valueSpan(fields), number);
    copy.endLine(line.size());
    return std::nullopt;
  }

  std::size_t block(Session& session, std::string_view block, std::size_t number) override {
#ifdef IPCONV_FIELDS_AVX2
    if (avx2_ && block.size() >= field_marks::kSpan) {
      return blockAvx2(session, block, number);
    }
#endif
    return walk<false>(session, block, number);
  }

  // Nothing of the line was kept: the null text, or an empty line.
  void standInForTooLong(Session& session, std::size_t /*lineNumber*/) override {
    std::string& out = session.out();
    if (nulls_ != nullptr) {
      inner_.appendNull(out, *nulls_);
    }
    out += '\n';
  }

  void start(Session& session) override { inner_.start(session); }
  void finish(Session& session) override { inner_.finish(session); }

 private:
#ifdef IPCONV_FIELDS_AVX2
  // The walk with AVX2's look, all of it one loop.
  __attribute__((target("avx2"), flatten)) std::size_t blockAvx2(Session& session,
                                                                 std::string_view block,
                                                                 std::size_t number) {
    return walk<true>(session, block, number);
  }
#endif

  template <bool kAvx2>
  std::size_t walk(Session& session, std::string_view block, std::size_t number) {
    Copy copy{session.out(), block};
    const auto each = [&](const FieldLine& line) {
      put(session, copy, line, valueSpan(line), number++);
      if (line.end == block.size()) {
        // The input's last line, which had no newline.
        copy.endLine(line.end);
      } else if (session.flushDue()) {
        copy.to(line.end + 1);
        session.flushIfDue();
        return !session.outputFailed();
      }
      return true;
    };
#ifdef IPCONV_FIELDS_AVX2
    if constexpr (kAvx2) {
      forEachFieldLineAvx2(block, field_, delimiter_, each);
    } else
#endif
    {
      forEachFieldLine(block, field_, delimiter_, each);
    }
    copy.to(block.size());
    return number;
  }

  // The bytes of a line or a block that pass through, written up to the
  // place of each result in turn.
  struct Copy {
    std::string& out;
    std::string_view text;
    std::size_t copied = 0;      // the bytes of text before it are written
    bool resultNewline = false;  // out ends with a result's own newline

    // Writes text up to `end`. A result's newline gives its place to the
    // first byte: a call to shorten the output costs more than the byte.
    void to(std::size_t end) {
      if (end == copied) {
        return;
      }
      const char* from = text.data() + copied;
      if (resultNewline) {
        out.back() = *from++;
        resultNewline = false;
      }
      out.append(from, static_cast<std::size_t>(text.data() + end - from));
      copied = end;
    }
    // Goes on from `at`, the bytes before it left out (after a to(),
    // which leaves no result's newline to place).
    void skipTo(std::size_t at) { copied = at; }
    // Writes text up to `end`, where a line ends that has no newline of
    // its own: a result's newline, or a new one, ends it.
    void endLine(std::size_t end) {
      to(end);
      if (!resultNewline) {
        out += '\n';
      }
      resultNewline = false;
    }
  };

  // The line's value, or the line itself without --field, by offsets in
  // the text; nothing when the line has too few fields.
  [[nodiscard]] std::optional<FieldSpan> valueSpan(const FieldLine& line) const {
    if (field_ > 0) {
      return line.field;
    }
    return FieldSpan{line.begin, line.end - line.begin};
  }

  // The line up to the end of its result; the rest of it is left to copy.
  // Inlined into the walk: as a call it took the line and its span
  // through memory, and reading them back whole, just after their parts
  // were stored one by one, stalled every row (a tenth of the run).
  __attribute__((always_inline)) void put(Session& session, Copy& copy, const FieldLine& line,
                                          const std::optional<FieldSpan>& span,
                                          std::size_t number) {
    if (!span) {
      tooFewFields(session, copy, line, number);
      return;
    }
    // Taken as it is: the scan gives offsets inside the text.
    const std::string_view field(copy.text.data() + span->offset, span->length);
    // Blanks around a value, the CR of a CR LF line end among them, stay
    // where they are, unless the command takes them as part of the text.
    const std::string_view given = innerKeepsBlanks_ ? field : trimmed(field);
    if (append_) {
      const bool crlf = line.end > line.begin && copy.text[line.end - 1] == '\r';
      copy.to(crlf ? line.end - 1 : line.end);
      copy.out += delimiter_;
    } else {
      const auto begin = static_cast<std::size_t>(given.data() - copy.text.data());
      copy.to(begin);
      copy.skipTo(begin + given.size());
    }
    copy.resultNewline = appendResult(session, given, number);
  }

  // Out of the walk's way, which it is on few rows if any.
  __attribute__((noinline)) void tooFewFields(Session& session, Copy& copy, const FieldLine& line,
                                              std::size_t number) {
    session.refuse(copy.text.substr(line.begin, line.end - line.begin), number,
                   Refusal{kTooFewFields, 0});
    drop(copy, line);
  }

  // A refused line: the null text in its place, or nothing.
  void drop(Copy& copy, const FieldLine& line) {
    copy.to(line.begin);
    copy.skipTo(line.end);
    if (nulls_ != nullptr) {
      inner_.appendNull(copy.out, *nulls_);
    }
  }

  // The command's output line for the value, or for a refused value the
  // null text or the command's stand-in. True when the output ends with
  // the newline of the command's line.
  bool appendResult(Session& session, std::string_view value, std::size_t number) {
    std::string& out = session.out();
    if (nulls_ != nullptr && value == *nulls_) {
      inner_.appendNull(out, *nulls_);
      return false;
    }
    const std::size_t resultStart = out.size();
    if (writer_ != nullptr && !value.empty() && number != 0) {
      // One call a row rather than two, and no newline to put over.
      if (const auto refusal = writer_(value, out)) {
        return refused(session, value, number, *refusal);
      }
      return false;
    }
    if (const auto refusal = inner_.value(session, value, number)) {
      return refused(session, value, number, *refusal);
    }
    return endsWithLine(out, resultStart);
  }

  // A refused value, from value() or the line writer: its diagnostic, and
  // the null text or the command's stand-in; out of the walk's way.
  __attribute__((noinline)) bool refused(Session& session, std::string_view value,
                                         std::size_t number, const Refusal& refusal) {
    session.refuse(value, number, refusal);
    if (nulls_ != nullptr) {
      inner_.appendNull(session.out(), *nulls_);
      return false;
    }
    // The stand-in writes to the session's output.
    const std::size_t resultStart = session.out().size();
    inner_.standInForRefusal(session, value, refusal);
    return endsWithLine(session.out(), resultStart);
  }

  // Whether what was written from `resultStart` on ends with the newline
  // of the command's line.
  static bool endsWithLine(const std::string& out, std::size_t resultStart) {
    // A second line would end the row where the command's line ends.
    assert(std::count(out.begin() + static_cast<std::ptrdiff_t>(resultStart), out.end(), '\n') <=
           1);
    return out.size() > resultStart && out.back() == '\n';
  }

  // Asked once and kept at hand, not on every line.
  ValueCommand& inner_;
  const LineOptions& options_;
  std::unique_ptr<ValueCommand> owned_;  // a part's inner command
  const bool innerKeepsBlanks_;
  const ValueCommand::LineWriter writer_;  // or null
#ifdef IPCONV_FIELDS_AVX2
  const bool avx2_;  // whether the walk takes AVX2's look
#endif
  const std::size_t field_;
  const char delimiter_;
  const bool append_;
  const std::string* const nulls_;  // --null's text, or none
};

}  // namespace

LineOptions lineOptionsOf(const CommandWords& words) {
  LineOptions options;
  if (const auto field = words.value("--field")) {
    options.field = fieldNumberOf(*field);
  }
  if (const auto delimiter = words.value("--delimiter")) {
    options.delimiter = (*delimiter)[0];
  }
  options.append = words.has("--append");
  options.nulls = words.value("--null");
  options.quiet = words.has("--quiet");
  options.jobs = jobsOf(words);
  return options;
}

int runWithLineOptions(ValueCommand& command, const LineOptions& options,
                       const std::vector<std::string>& values, const CommandLineStreams& streams) {
  Session session(streams);
  session.setQuiet(options.quiet);
  session.setRefusalsAreData(options.nulls.has_value());
  session.setJobs(options.jobs);
  if (!options.layered()) {
    return session.feed(command, values);
  }
  FieldLayer layer(command, options);
  return session.feed(layer, values);
}

int runFilesWithLineOptions(ValueCommand& command, const LineOptions& options,
                            const std::vector<std::string>& files,
                            const CommandLineStreams& streams) {
  Session session(streams);
  session.setQuiet(options.quiet);
  session.setRefusalsAreData(options.nulls.has_value());
  session.setJobs(options.jobs);
  if (!options.layered()) {
    return session.feedFiles(command, files);
  }
  FieldLayer layer(command, options);
  return session.feedFiles(layer, files);
}

unsigned jobsOf(const CommandWords& words) {
  if (const auto jobs = words.value("--jobs")) {
    unsigned number = 0;
    std::from_chars(jobs->data(), jobs->data() + jobs->size(), number);
    return number;
  }
  return availableThreads();
}

}  // namespace ipconv
