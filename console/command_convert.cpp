// ipconv CONVERSION: one output line per value, aligned with the input.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "commands.h"
#include "convert/conversions.h"
#include "fields.h"
#include "run.h"

namespace ipconv {
namespace {

// The result line of each value, or an empty line and a diagnostic. A
// blank input line gives a blank line; a blank argument is refused.
class Convert final : public Command {
 public:
  Convert(const Conversion& conversion, std::optional<Prefix> prefix)
      : conversion_(conversion), prefix_(prefix) {}

  void value(Run& run, std::string_view value, std::size_t line) override {
    std::string& text = run.out();
    if (!value.empty() || line == 0) {
      const auto refusal = prefix_ ? conversion_.prefixOption->convert(value, *prefix_, text)
                                   : conversion_.standard(value, text);
      if (refusal) {
        run.refuse(value, line, *refusal);
      }
    }
    text += '\n';
  }

  // An empty line keeps the output aligned with the input.
  void tooLong(Run& run, std::size_t /*line*/) override { run.out() += '\n'; }

 private:
  const Conversion& conversion_;
  std::optional<Prefix> prefix_;
};

// --prefix P for a conversion that takes it, read once for every value:
// a network that cannot hold the results is the command line's fault.
std::optional<int> takePrefix(OptionWords& words, const Conversion& conversion,
                              std::optional<Prefix>& prefix, std::ostream& err) {
  words.take();
  const std::optional<std::string> given = words.argument();
  if (!given) {
    return usageError(err, "missing prefix");
  }
  const Result<Prefix> read = conversion.prefixOption->read(*given);
  if (!read) {
    std::string problem = "invalid prefix " + shown(*given) + ": ";
    appendReason(problem, read.refusal());
    return usageError(err, problem);
  }
  prefix = read.value();
  return std::nullopt;
}

}  // namespace

int runConversion(std::string_view word, const std::vector<std::string>& args,
                  const CommandLineStreams& streams) {
  // Only the shared options (and --prefix where the conversion takes it)
  // come before the values: any other word that begins with '-' is a
  // value, as it always was, and refused as one.
  const Conversion& conversion = *findConversion(word);
  std::vector<std::string> values = args;
  LineOptions options;
  std::optional<Prefix> prefix;
  {
    OptionWords words(values);
    for (bool taken = true; taken;) {
      if (conversion.prefixOption != nullptr && words.peek() == "--prefix") {
        if (const auto status = takePrefix(words, conversion, prefix, streams.err)) {
          return *status;
        }
        continue;
      }
      if (const auto status = takeLineOption(words, options, taken, streams.err)) {
        return *status;
      }
    }
  }
  Convert convert(conversion, prefix);
  return runWithLineOptions(convert, options, values, streams);
}

}  // namespace ipconv
