// What every conversion, show and anonymize share on the command line:
// where each value stands in its line (the whole line, or field N), what
// becomes of the rest of the line, and what a refused value is written
// as. Tables from other programs, and engines that pipe rows through
// ipconv, need exactly one row out per row in, in order.
#ifndef IPCONV_CONSOLE_FIELDS_H
#define IPCONV_CONSOLE_FIELDS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "run.h"

namespace ipconv {

struct LineOptions {
  std::size_t field = 0;  // 1-based; 0 for the whole line
  char delimiter = '\t';
  bool append = false;               // keep the field, add the result as a last field
  std::optional<std::string> nulls;  // --null TEXT
  bool quiet = false;

  // Whether anything but the plain value-per-line filter is asked for.
  [[nodiscard]] bool layered() const { return field > 0 || append || nulls.has_value(); }
};

// The options at the front of a command's words, taken off them in turn.
// An option's argument follows it as the next word or after '='
// (--field=2); "--" ends the options and is taken off too.
class OptionWords {
 public:
  explicit OptionWords(std::vector<std::string>& words) : words_(words) {}
  OptionWords(const OptionWords&) = delete;
  OptionWords& operator=(const OptionWords&) = delete;
  OptionWords(OptionWords&&) = delete;
  OptionWords& operator=(OptionWords&&) = delete;
  // The words taken go from the front of the list.
  ~OptionWords();

  // The option that stands next ("--field" for "--field=2"), or empty when
  // the options end: at a word that does not begin with '-', at "-"
  // alone, and after "--".
  std::string_view peek();
  // Takes the option peek() gave.
  void take();
  // Takes the argument of the option just taken; nullopt when none is left.
  std::optional<std::string> argument();

 private:
  std::vector<std::string>& words_;
  std::size_t next_ = 0;
  std::optional<std::string> attached_;  // what followed '=' in the option taken
  bool ended_ = false;
};

// Takes the option that peek() names when it is one of the shared ones:
// -f/--field N, -d/--delimiter C, -a/--append, --null TEXT, -q/--quiet.
// Returns nullopt when it took one, or when the option is not one of them
// (`taken` says which); a usage error's exit status when its argument is
// wrong.
std::optional<int> takeLineOption(OptionWords& words, LineOptions& options, bool& taken,
                                  std::ostream& err);

// Takes a command's options off the front of `values`: the shared ones,
// and each other through own(option, words), which has the option taken
// already, takes its argument if it has one, and gives nullopt to go on
// or an exit status to end the run with (unrecognizedOption() for one it
// does not know). Returns what ends the run, if anything does.
template <typename Own>
std::optional<int> takeCommandOptions(std::vector<std::string>& values, LineOptions& lineOptions,
                                      std::ostream& err, Own own) {
  OptionWords words(values);
  for (std::string_view option = words.peek(); !option.empty(); option = words.peek()) {
    bool taken = false;
    if (auto status = takeLineOption(words, lineOptions, taken, err)) {
      return status;
    }
    if (!taken) {
      words.take();
      if (auto status = own(option, words)) {
        return status;
      }
    }
  }
  return std::nullopt;
}

// Runs `command` over `values` (see Run::feed) with the options: through
// the field layer when they ask for one.
int runWithLineOptions(Command& command, const LineOptions& options,
                       const std::vector<std::string>& values, const CommandLineStreams& streams);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_FIELDS_H
