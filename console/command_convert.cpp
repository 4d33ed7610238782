// ipconv CONVERSION: one output line per value, aligned with the input.
#include <string>
#include <string_view>
#include <vector>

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
  explicit Convert(const Conversion& conversion) : conversion_(conversion) {}

  void value(Run& run, std::string_view value, std::size_t line) override {
    std::string& text = run.out();
    if (!value.empty() || line == 0) {
      if (const auto refusal = conversion_.standard(value, text)) {
        run.refuse(value, line, *refusal);
      }
    }
    text += '\n';
  }

  // An empty line keeps the output aligned with the input.
  void tooLong(Run& run, std::size_t /*line*/) override { run.out() += '\n'; }

 private:
  const Conversion& conversion_;
};

}  // namespace

int runConversion(std::string_view word, const std::vector<std::string>& args,
                  const CommandLineStreams& streams) {
  // Only the shared options come before the values: any other word that
  // begins with '-' is a value, as it always was, and refused as one.
  std::vector<std::string> values = args;
  LineOptions options;
  {
    OptionWords words(values);
    for (bool taken = true; taken;) {
      if (const auto status = takeLineOption(words, options, taken, streams.err)) {
        return *status;
      }
    }
  }
  Convert convert(*findConversion(word));
  return runWithLineOptions(convert, options, values, streams);
}

}  // namespace ipconv
