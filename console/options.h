// The options of the command line's commands: each written once, in a
// table of its command, which one parser reads and `ipconv CMD --help`
// prints. Every command takes them as GNU's tools do: anywhere before
// "--"; "-fN", "-f N", "--field=N" and "--field N"; short flags joined
// ("-oc"). A word of '-' and a letter, or of "--" and more, is an option,
// and one the command does not know is a usage error; "-" alone and a
// word of '-' and a digit ("-1") are operands.
#ifndef IPCONV_CONSOLE_OPTIONS_H
#define IPCONV_CONSOLE_OPTIONS_H

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipconv {

// What is wrong with an option's value ("not a field number (1 or more)"),
// or empty when nothing is.
using ValueCheck = std::string (*)(std::string_view value);

// One option. `name` is how it is known everywhere: its long name
// ("--field"), or for an option with a letter only, "-v". Options that a
// row names in `conflicts`, `overrides` or `needs` are named so too,
// blank-separated.
struct Option {
  std::string_view name;
  char letter = '\0';          // its short letter, or none
  std::string_view value;      // the name of its value in --help ("N"); empty for a flag
  ValueCheck check = nullptr;  // for a value that can be judged before the run
  std::string_view help;       // its line in --help
  std::string_view conflicts;  // refused together with it, a usage error...
  std::string_view why;        // ...for this reason
  std::string_view overrides;  // left out when it is given too: it wins over them
  std::string_view needs;      // given only with these

  [[nodiscard]] constexpr bool takesValue() const { return !value.empty(); }
  [[nodiscard]] constexpr Option refusing(std::string_view names, std::string_view reason) const {
    Option option = *this;
    option.conflicts = names;
    option.why = reason;
    return option;
  }
  [[nodiscard]] constexpr Option winningOver(std::string_view names) const {
    Option option = *this;
    option.overrides = names;
    return option;
  }
  [[nodiscard]] constexpr Option needing(std::string_view names) const {
    Option option = *this;
    option.needs = names;
    return option;
  }
};

// An option without a value.
constexpr Option flag(std::string_view name, char letter, std::string_view help) {
  return Option{name, letter, {}, nullptr, help, {}, {}, {}, {}};
}
// An option with a value, checked by `check` when it can be.
constexpr Option valued(std::string_view name, char letter, std::string_view value,
                        ValueCheck check, std::string_view help) {
  return Option{name, letter, value, check, help, {}, {}, {}, {}};
}

// The options of one command, in the order --help lists them.
struct OptionTable {
  const Option* const* rows;
  std::size_t count;

  [[nodiscard]] const Option* const* begin() const { return rows; }
  [[nodiscard]] const Option* const* end() const { return rows + count; }
  // The row named `name`, or null.
  [[nodiscard]] const Option* find(std::string_view name) const;
};

template <std::size_t kCount>
constexpr OptionTable tableOf(const Option* const (&rows)[kCount]) {
  return OptionTable{rows, kCount};
}

// The words after a command's name, read by its table.
struct CommandWords {
  struct Given {
    const Option* option;
    std::string value;
  };
  std::vector<Given> options;         // in the order given
  std::vector<std::string> operands;  // every other word, in order
  bool help = false;                  // --help was given

  [[nodiscard]] bool has(std::string_view name) const;
  // The value of the last `name` given, or nothing.
  [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
  // Which of `names` was given last, or empty.
  [[nodiscard]] std::string_view last(std::initializer_list<std::string_view> names) const;
};

// Reads `args` by `table`: every option with its value checked, the rest
// as operands; then the conflicts, needs and overrides of the table.
// Stops at "--help" with `help` set. Returns the usage error's problem
// ("unrecognized option '--jso'"), or nothing.
std::optional<std::string> readCommandWords(const OptionTable& table,
                                            const std::vector<std::string>& args,
                                            CommandWords& words);

// Appends the lines --help gives for the options of `table`:
// "  -f, --field N      read field N ...".
void appendOptionHelp(std::string& out, const OptionTable& table);
// The line of --help, which every command takes.
void appendHelpOptionHelp(std::string& out);

// A usage error: "ipconv CMD: PROBLEM" and "Try 'ipconv CMD --help'." on
// `err`, or without a command "ipconv: PROBLEM" and "Try 'ipconv --help'.".
// Returns the exit status of one.
int usageError(std::ostream& err, std::string_view command, std::string_view problem);

// The checks of the values that several commands take, so that each
// mistake is worded once.
std::string checkFieldNumber(std::string_view value);
std::string checkDelimiter(std::string_view value);
std::string checkNullText(std::string_view value);
std::string checkIpv4Bits(std::string_view value);
std::string checkIpv6Bits(std::string_view value);
std::string checkJobs(std::string_view value);
std::string checkShowFormat(std::string_view value);
std::string checkWithin(std::string_view value);
std::string checkMacPrefix(std::string_view value);

// The values those checks passed, as numbers.
std::size_t fieldNumberOf(std::string_view value);
int bitsOf(std::string_view value);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_OPTIONS_H
