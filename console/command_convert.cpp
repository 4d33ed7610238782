// ipconv CONVERSION: one output line per value, aligned with the input.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "commands.h"
#include "convert/conversions.h"
#include "field_layer.h"
#include "file_hints.h"
#include "session.h"

namespace ipconv {
namespace {

// The result line of each value, or an empty line and a diagnostic. A
// blank input line gives a blank line; a blank argument is refused.
class Convert final : public ValueCommand {
 public:
  Convert(std::string_view word, const Conversion& conversion, std::optional<Prefix> prefix)
      : word_(word), conversion_(conversion), prefix_(prefix) {}

  std::optional<Refusal> value(Session& session, std::string_view value,
                               std::size_t lineNumber) override {
    argument_ = lineNumber == 0;
    std::string& text = session.out();
    if (!value.empty() || lineNumber == 0) {
      const auto refusal = prefix_ ? conversion_.prefixOption->convert(value, *prefix_, text)
                                   : conversion_.standard(value, text);
      if (refusal) {
        return refusal;
      }
    }
    text += '\n';
    return std::nullopt;
  }

  // Without --prefix, value() of a line's value is the conversion alone.
  [[nodiscard]] LineWriter lineWriter() const override {
    return prefix_ ? nullptr : conversion_.standard;
  }

  // An empty line keeps the output aligned with the input. An argument
  // that names a file was most likely meant as the file's lines.
  void standInForRefusal(Session& session, std::string_view value,
                         const Refusal& /*refusal*/) override {
    if (argument_ && namesReadableFile(value)) {
      session.hint("to convert the lines of a file: ipconv " + shellWord(word_) + " < " +
                   shellWord(value));
    }
    session.out() += '\n';
  }
  void standInForTooLong(Session& session, std::size_t /*lineNumber*/) override {
    session.out() += '\n';
  }

  // Each value's line is its own.
  [[nodiscard]] std::unique_ptr<ValueCommand> part() const override {
    return std::make_unique<Convert>(word_, conversion_, prefix_);
  }

 private:
  std::string_view word_;  // the conversion as the user named it
  const Conversion& conversion_;
  std::optional<Prefix> prefix_;
  bool argument_ = false;
};

}  // namespace

int runConversion(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams) {
  const Conversion& conversion = *findConversion(word);
  // --prefix is read once for every value; its check took it already.
  std::optional<Prefix> prefix;
  if (const auto given = words.value("--prefix")) {
    prefix = conversion.prefixOption->read(*given).value();
  }
  Convert convert(word, conversion, prefix);
  return runWithLineOptions(convert, lineOptionsOf(words), words.operands, streams);
}

}  // namespace ipconv
