// ipconv CONVERSION: one output line per value, aligned with the input.
#include <optional>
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

}  // namespace

int runConversion(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams) {
  const Conversion& conversion = *findConversion(word);
  // --prefix is read once for every value; its check took it already.
  std::optional<Prefix> prefix;
  if (const auto given = words.value("--prefix")) {
    prefix = conversion.prefixOption->read(*given).value();
  }
  Convert convert(conversion, prefix);
  return runWithLineOptions(convert, lineOptionsOf(words), words.operands, streams);
}

}  // namespace ipconv
