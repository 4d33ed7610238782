// ipconv show: every form of each address or prefix, and what it is.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "fields.h"
#include "run.h"
#include "show/show_fields.h"
#include "show_format.h"

namespace ipconv {
namespace {

struct StyleName {
  // Read by the option's look-up.
  // cppcheck-suppress unusedStructMember
  std::string_view name;
  ShowFormat::Style style;
};
// The names that --format's check takes (checkShowFormat).
constexpr StyleName kStyles[] = {{"text", ShowFormat::Style::kText},
                                 {"json", ShowFormat::Style::kJson},
                                 {"tsv", ShowFormat::Style::kTsv},
                                 {"env", ShowFormat::Style::kEnv}};

// --json is --format json, and of the two the last given holds.
ShowFormat::Style styleOf(const CommandWords& words) {
  if (words.last({"--json", "--format"}) == "--json") {
    return ShowFormat::Style::kJson;
  }
  const std::optional<std::string> name = words.value("--format");
  for (const StyleName& each : kStyles) {
    if (name == each.name) {
      return each.style;
    }
  }
  return ShowFormat::Style::kText;
}

class Show final : public Command {
 public:
  explicit Show(std::unique_ptr<ShowFormat> format) : format_(std::move(format)) {}

  void start(Run& run) override { format_->appendStart(run.out()); }

  // Blank input lines are passed over; a blank argument is refused.
  void value(Run& run, std::string_view value, std::size_t line) override {
    if (value.empty() && line > 0) {
      return;
    }
    const auto fields = showFields(value);
    if (!fields) {
      run.refuse(value, line, fields.refusal());
      if (isDecimalIpv4(value)) {
        run.hint("to read a decimal number as an IPv4 address: ipconv decimal-to-ipv4 " +
                 std::string(value));
      }
      std::string reason;
      appendReason(reason, fields.refusal());
      format_->appendRefusal(run.out(), value, reason);
      return;
    }
    format_->appendFields(run.out(), value, fields.value());
  }

  void tooLong(Run& run, std::size_t /*line*/) override { format_->appendTooLong(run.out()); }

  void appendNull(std::string& out, std::string_view text) const override {
    format_->appendNull(out, text);
  }

 private:
  std::unique_ptr<ShowFormat> format_;
};

}  // namespace

int runShow(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  const LineOptions lineOptions = lineOptionsOf(words);
  const ShowFormat::Style style = styleOf(words);
  // The text blocks are several lines an address, and env's names hold
  // one address: neither can stand in a line of a table.
  if (lineOptions.layered() &&
      (style == ShowFormat::Style::kText || style == ShowFormat::Style::kEnv)) {
    return usageError(streams.err, word, "--field, --append and --null need --format json or tsv");
  }
  if (style == ShowFormat::Style::kEnv && words.operands.size() != 1) {
    return usageError(streams.err, word, "--format env takes one ADDRESS");
  }
  Show show(ShowFormat::make(style, words.has("--header")));
  return runWithLineOptions(show, lineOptions, words.operands, streams);
}

}  // namespace ipconv
