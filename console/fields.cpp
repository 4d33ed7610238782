#include "fields.h"

#include <charconv>
#include <ostream>

#include "convert/field_split.h"

namespace ipconv {
namespace {

constexpr std::string_view kTooFewFields = "too few fields";

// Field N of a line, or the whole line, goes to the command; its result
// takes the value's place in the line (or follows the line as a field of
// its own), and every other byte stays as it was. A command's result is
// its one output line; one that writes none (show, for a blank value)
// leaves the place empty.
class FieldLayer final : public Command {
 public:
  FieldLayer(Command& inner, const LineOptions& options)
      : inner_(inner), innerWholeLines_(inner.wholeLines()), options_(options) {}

  [[nodiscard]] bool wholeLines() const override { return true; }

  void value(Run& run, std::string_view line, std::size_t number) override {
    std::string_view field = line;
    if (options_.field > 0) {
      // A blank splits as awk does, for log lines; a tab as cut does, for
      // tables, whose empty fields count.
      const std::optional<FieldSpan> span = fieldOf(line, options_.field, options_.delimiter);
      if (!span) {
        run.refuse(line, number, Refusal{kTooFewFields, 0});
        tooLong(run, number);
        return;
      }
      field = line.substr(span->offset, span->length);
    }
    // Blanks around a value, the CR of a CR LF line end among them, stay
    // where they are, unless the command takes them as part of the text.
    const std::string_view value = innerWholeLines_ ? field : trimmed(field);
    // The line up to the value's place goes out first, the command's
    // result straight after it, then the rest: each byte is copied once.
    std::string& out = run.out();
    std::string_view rest;
    if (options_.append) {
      const std::size_t end = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
      out.append(line.data(), end);
      out += options_.delimiter;
      rest = line.substr(end);
    } else {
      const auto begin = static_cast<std::size_t>(value.data() - line.data());
      out.append(line.data(), begin);
      rest = line.substr(begin + value.size());
    }
    if (appendResult(run, value, number)) {
      // The result's own newline ends the line, or gives its place to the
      // first byte of the rest: a call to shorten the output costs more
      // than the bytes it saves copying.
      if (rest.empty()) {
        return;
      }
      out.back() = rest.front();
      rest.remove_prefix(1);
    }
    out += rest;
    out += '\n';
  }

  // Nothing of the line was kept: the null text, or an empty line.
  void tooLong(Run& run, std::size_t /*line*/) override {
    std::string& out = run.out();
    if (options_.nulls) {
      out += *options_.nulls;
    }
    out += '\n';
  }

  void start(Run& run) override { inner_.start(run); }
  void finish(Run& run) override { inner_.finish(run); }

 private:
  // The command's output line for the value, or the null text. True when
  // the output ends with the newline of the command's line.
  bool appendResult(Run& run, std::string_view value, std::size_t number) {
    std::string& out = run.out();
    if (options_.nulls && value == *options_.nulls) {
      out += *options_.nulls;
      return false;
    }
    const std::size_t resultStart = out.size();
    const std::size_t refusals = run.refusals();
    inner_.value(run, value, number);
    if (options_.nulls && run.refusals() != refusals) {
      out.resize(resultStart);
      out += *options_.nulls;
      return false;
    }
    return out.size() > resultStart && out.back() == '\n';
  }

  Command& inner_;
  const bool innerWholeLines_;  // asked once, not on every line
  const LineOptions& options_;
};

int badArgument(std::ostream& err, std::string_view what, const std::optional<std::string>& given) {
  if (!given) {
    return usageError(err, std::string("missing ") + std::string(what));
  }
  return usageError(err, "invalid " + std::string(what) + " " + shown(*given));
}

}  // namespace

OptionWords::~OptionWords() {
  words_.erase(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(next_));
}

std::string_view OptionWords::peek() {
  if (ended_ || next_ >= words_.size()) {
    return {};
  }
  const std::string& word = words_[next_];
  if (word.size() < 2 || word[0] != '-') {
    return {};
  }
  if (word == "--") {
    ++next_;
    ended_ = true;
    return {};
  }
  const std::string_view view(word);
  return word.rfind("--", 0) == 0 ? view.substr(0, view.find('=')) : view;
}

void OptionWords::take() {
  const std::string& word = words_[next_++];
  const std::size_t equals = word.find('=');
  if (word.rfind("--", 0) == 0 && equals != std::string::npos) {
    attached_ = word.substr(equals + 1);
  } else {
    attached_.reset();
  }
}

std::optional<std::string> OptionWords::argument() {
  if (attached_) {
    std::optional<std::string> given = std::move(attached_);
    attached_.reset();
    return given;
  }
  if (next_ < words_.size()) {
    return words_[next_++];
  }
  return std::nullopt;
}

std::optional<int> takeLineOption(OptionWords& words, LineOptions& options, bool& taken,
                                  std::ostream& err) {
  const std::string_view option = words.peek();
  taken = true;
  if (option == "-f" || option == "--field") {
    words.take();
    const std::optional<std::string> given = words.argument();
    std::size_t number = 0;
    const char* end = given ? given->data() + given->size() : nullptr;
    if (!given || given->empty() || std::from_chars(given->data(), end, number).ptr != end ||
        number == 0) {
      return badArgument(err, "field number", given);
    }
    options.field = number;
  } else if (option == "-d" || option == "--delimiter") {
    words.take();
    const std::optional<std::string> given = words.argument();
    if (!given || given->size() != 1 || (*given)[0] == '\n') {
      return badArgument(err, "delimiter", given);
    }
    options.delimiter = (*given)[0];
  } else if (option == "-a" || option == "--append") {
    words.take();
    options.append = true;
  } else if (option == "--null") {
    words.take();
    std::optional<std::string> given = words.argument();
    if (!given || given->find('\n') != std::string::npos) {
      return badArgument(err, "null text", given);
    }
    options.nulls = std::move(given);
  } else if (option == "-q" || option == "--quiet") {
    words.take();
    options.quiet = true;
  } else {
    taken = false;
  }
  return std::nullopt;
}

int runWithLineOptions(Command& command, const LineOptions& options,
                       const std::vector<std::string>& values, const CommandLineStreams& streams) {
  Run run(streams);
  run.setQuiet(options.quiet);
  run.setRefusalsAreData(options.nulls.has_value());
  if (!options.layered()) {
    return run.feed(command, values);
  }
  FieldLayer layer(command, options);
  return run.feed(layer, values);
}

}  // namespace ipconv
