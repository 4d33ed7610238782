#include "options.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <initializer_list>
#include <ostream>

#include "address/mac.h"
#include "address/standard_reading.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "text/value_blanks.h"

namespace ipconv {
namespace {

// Whether `names` (blank-separated) holds `name`.
bool listed(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    if (names.substr(0, blank) == name) {
      return true;
    }
    names.remove_prefix(blank == std::string_view::npos ? names.size() : blank + 1);
  }
  return false;
}

// Each name of `names` (blank-separated) in turn.
template <typename Each>
void forEachName(std::string_view names, Each each) {
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    each(names.substr(0, blank));
    names.remove_prefix(blank == std::string_view::npos ? names.size() : blank + 1);
  }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "-v" and "--tag", but neither "-" alone (standard input) nor "-1" (a
// negative number, which is a value to refuse as one).
bool isOptionWord(std::string_view word) {
  return word.size() > 1 && word[0] == '-' && (word[1] == '-' || isLetter(word[1]));
}

std::string invalid(std::string_view typed, std::string_view value, const std::string& reason) {
  return "invalid " + std::string(typed) + " " + quoted(value) + ": " + reason;
}

// Takes the option `option`, typed as `typed`, with its value if it has
// one. Returns the problem, or empty.
std::string take(const Option& option, std::string_view typed, std::string value,
                 CommandWords& words) {
  if (option.check != nullptr) {
    if (std::string reason = option.check(value); !reason.empty()) {
      return invalid(typed, value, reason);
    }
  }
  words.options.push_back({&option, std::move(value)});
  return {};
}

// A word of short options ("-vc", "-f2", "-f"); a value takes the rest of
// the word, or else the next one.
std::string takeShort(const OptionTable& table, const std::vector<std::string>& args,
                      std::size_t& i, CommandWords& words) {
  const std::string& word = args[i];
  for (std::size_t at = 1; at < word.size(); ++at) {
    const std::string typed{'-', word[at]};
    const Option* option = nullptr;
    for (const Option* row : table) {
      option = row->letter == word[at] ? row : option;
    }
    if (option == nullptr) {
      return "unrecognized option " + quoted(typed);
    }
    if (!option->takesValue()) {
      words.options.push_back({option, {}});
      continue;
    }
    if (at + 1 < word.size()) {
      return take(*option, typed, word.substr(at + 1), words);
    }
    if (i + 1 >= args.size()) {
      return "option " + quoted(typed) + " requires an argument";
    }
    return take(*option, typed, args[++i], words);
  }
  return {};
}

// "--field=2" or "--field 2"; "--help" is every command's.
std::string takeLong(const OptionTable& table, const std::vector<std::string>& args, std::size_t& i,
                     CommandWords& words) {
  const std::string& word = args[i];
  const std::size_t equals = word.find('=');
  const std::string typed = word.substr(0, equals);
  const Option* const option = table.find(typed);
  if (option == nullptr && typed != "--help") {
    return "unrecognized option " + quoted(word);
  }
  if (option == nullptr || !option->takesValue()) {
    if (equals != std::string::npos) {
      return "option " + quoted(typed) + " doesn't allow an argument";
    }
    if (option == nullptr) {
      words.help = true;
    } else {
      words.options.push_back({option, {}});
    }
    return {};
  }
  if (equals != std::string::npos) {
    return take(*option, typed, word.substr(equals + 1), words);
  }
  if (i + 1 >= args.size()) {
    return "option " + quoted(typed) + " requires an argument";
  }
  return take(*option, typed, args[++i], words);
}

// What the table says of options given together: a conflict is refused,
// a need unmet is refused, and an option that wins over another leaves it
// out.
std::optional<std::string> judge(const OptionTable& table, CommandWords& words) {
  for (const Option* row : table) {
    if (!words.has(row->name)) {
      continue;
    }
    std::optional<std::string> problem;
    forEachName(row->conflicts, [&](std::string_view other) {
      if (!problem && words.has(other)) {
        problem = std::string(row->name) + " cannot go with " + std::string(other) + ": " +
                  std::string(row->why);
      }
    });
    forEachName(row->needs, [&](std::string_view other) {
      if (!problem && !words.has(other)) {
        problem = std::string(row->name) + " needs " + std::string(other);
      }
    });
    if (problem) {
      return problem;
    }
  }
  for (const Option* row : table) {
    if (!words.has(row->name) || row->overrides.empty()) {
      continue;
    }
    auto& given = words.options;
    given.erase(std::remove_if(given.begin(), given.end(),
                               [row](const CommandWords::Given& each) {
                                 return listed(row->overrides, each.option->name);
                               }),
                given.end());
  }
  return std::nullopt;
}

// A decimal number of plain digits, which from_chars alone would let
// start with nothing but digits anyway; nothing when it is not one or too
// large.
template <typename Number>
std::optional<Number> decimal(std::string_view text) {
  Number number{};
  const char* const end = text.data() + text.size();
  if (text.empty() || std::from_chars(text.data(), end, number).ptr != end || text[0] == '-') {
    return std::nullopt;
  }
  return number;
}

std::string reasonOf(const Refusal& refusal) {
  std::string reason;
  appendRefusalWithPosition(reason, refusal);
  return reason;
}

// "-o or --tag", "-c and -o": the names of a list as a sentence says them.
std::string spoken(std::string_view names, std::string_view conjunction) {
  std::string text;
  std::size_t count = 0;
  forEachName(names, [&count](std::string_view /*name*/) { ++count; });
  std::size_t at = 0;
  forEachName(names, [&](std::string_view name) {
    if (at > 0) {
      text += at + 1 == count ? " " + std::string(conjunction) + " " : std::string(", ");
    }
    text += name;
    ++at;
  });
  return text;
}

// "  -f, --field N      read field N ...", the help in one column from
// kHelpColumn, its words wrapped before kHelpWidth; the head on a line of
// its own when it is too long for the column.
void appendOptionLine(std::string& out, const Option& row) {
  constexpr std::size_t kHelpColumn = 22;
  constexpr std::size_t kHelpWidth = 79;
  std::string head = "  ";
  const bool hasLong = row.name.size() > 2;
  if (row.letter != '\0') {
    head += '-';
    head += row.letter;
    head += hasLong ? ", " : "";
  } else {
    head += "    ";
  }
  if (hasLong) {
    head += row.name;
  }
  if (row.takesValue()) {
    head += ' ';
    head += row.value;
  }
  std::string help(row.help);
  if (!row.overrides.empty()) {
    help += "; wins over " + spoken(row.overrides, "and");
  }
  if (!row.conflicts.empty()) {
    help += "; not with " + spoken(row.conflicts, "or");
  }
  if (!row.needs.empty()) {
    help += "; with " + spoken(row.needs, "and") + " only";
  }
  out += head;
  std::size_t column = head.size();
  if (column + 2 > kHelpColumn) {
    out += '\n';
    column = 0;
  }
  out.append(kHelpColumn - column, ' ');
  column = kHelpColumn;
  forEachName(help, [&](std::string_view word) {
    if (column > kHelpColumn && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(kHelpColumn, ' ');
      column = kHelpColumn;
    } else if (column > kHelpColumn) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  });
  out += '\n';
}

constexpr Option kHelp = flag("--help", '\0', "display this help and exit");

}  // namespace

const Option* OptionTable::find(std::string_view name) const {
  for (const Option* row : *this) {
    if (row->name == name) {
      return row;
    }
  }
  return nullptr;
}

bool CommandWords::has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [name](const Given& given) { return given.option->name == name; });
}

std::optional<std::string> CommandWords::value(std::string_view name) const {
  std::optional<std::string> found;
  for (const Given& given : options) {
    if (given.option->name == name) {
      found = given.value;
    }
  }
  return found;
}

std::string_view CommandWords::last(std::initializer_list<std::string_view> names) const {
  std::string_view found;
  for (const Given& given : options) {
    for (const std::string_view name : names) {
      found = given.option->name == name ? name : found;
    }
  }
  return found;
}

std::optional<std::string> readCommandWords(const OptionTable& table,
                                            const std::vector<std::string>& args,
                                            CommandWords& words) {
  bool ended = false;
  for (std::size_t i = 0; i < args.size() && !words.help; ++i) {
    const std::string& word = args[i];
    if (ended || !isOptionWord(word)) {
      words.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      ended = true;
      continue;
    }
    std::string problem =
        word[1] == '-' ? takeLong(table, args, i, words) : takeShort(table, args, i, words);
    if (!problem.empty()) {
      return problem;
    }
  }
  if (words.help) {
    return std::nullopt;
  }
  return judge(table, words);
}

void appendOptionHelp(std::string& out, const OptionTable& table) {
  for (const Option* row : table) {
    appendOptionLine(out, *row);
  }
}

void appendHelpOptionHelp(std::string& out) { appendOptionLine(out, kHelp); }

int usageError(std::ostream& err, std::string_view command, std::string_view problem) {
  const std::string name =
      command.empty() ? std::string("ipconv") : "ipconv " + std::string(command);
  err << name << ": " << problem << "\nTry '" << name << " --help'." << std::endl;
  return kExitTrouble;
}

std::string checkFieldNumber(std::string_view value) {
  const auto number = decimal<std::size_t>(value);
  return number && *number > 0 ? std::string() : std::string("not a field number (1 or more)");
}

std::string checkDelimiter(std::string_view value) {
  // A newline ends the line before any field could.
  return value.size() == 1 && value[0] != '\n'
             ? std::string()
             : std::string("not a single byte other than a newline");
}

std::string checkNullText(std::string_view value) {
  // It stands for a value in a line of output.
  return value.find('\n') == std::string_view::npos ? std::string()
                                                    : std::string("a newline in it");
}

std::string checkIpv4Bits(std::string_view value) {
  const auto bits = decimal<int>(value);
  return bits && *bits <= 32 ? std::string() : std::string("not a number of bits from 0 to 32");
}

std::string checkIpv6Bits(std::string_view value) {
  const auto bits = decimal<int>(value);
  return bits && *bits <= 128 ? std::string() : std::string("not a number of bits from 0 to 128");
}

// More threads than a machine has cores gain nothing, and each holds
// blocks of input: the bound keeps a typo from asking for gigabytes.
std::string checkJobs(std::string_view value) {
  const auto jobs = decimal<unsigned>(value);
  return jobs && *jobs >= 1 && *jobs <= 1024
             ? std::string()
             : std::string("not a number of threads from 1 to 1024");
}

std::string checkShowFormat(std::string_view value) {
  return value == "text" || value == "json" || value == "tsv" || value == "env"
             ? std::string()
             : std::string("not text, json, tsv or env");
}

std::string checkWithin(std::string_view value) {
  const Result<Range> within = readAddressRange(trimmed(value));
  return within ? std::string() : reasonOf(within.refusal());
}

std::string checkMacPrefix(std::string_view value) {
  // A network that cannot hold the results is the command line's fault,
  // not each value's.
  const Result<Prefix> prefix = readSlash64(value);
  return prefix ? std::string() : reasonOf(prefix.refusal());
}

std::size_t fieldNumberOf(std::string_view value) {
  const auto number = decimal<std::size_t>(value);
  assert(number);
  return number.value_or(0);
}

int bitsOf(std::string_view value) {
  const auto bits = decimal<int>(value);
  assert(bits);
  return bits.value_or(0);
}

}  // namespace ipconv
