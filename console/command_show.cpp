// ipconv show: every form of each address or prefix, and what it is.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "field_layer.h"
#include "session.h"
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

class Show final : public ValueCommand {
 public:
  explicit Show(std::unique_ptr<ShowFormat> format) : format_(std::move(format)) {}

  void start(Session& session) override { format_->appendStart(session.out()); }

  // Blank input lines are passed over; a blank argument is refused.
  std::optional<Refusal> value(Session& session, std::string_view value,
                               std::size_t lineNumber) override {
    if (value.empty() && lineNumber > 0) {
      return std::nullopt;
    }
    const auto fields = showFields(value);
    if (!fields) {
      return fields.refusal();
    }
    format_->appendFields(session.out(), value, fields.value());
    return std::nullopt;
  }

  void standInForRefusal(Session& session, std::string_view value,
                         const Refusal& refusal) override {
    if (isDecimalIpv4(value)) {
      session.hint("to read a decimal number as an IPv4 address: ipconv decimal-to-ipv4 " +
                   std::string(value));
    }
    std::string reason;
    appendRefusalWithPosition(reason, refusal);
    format_->appendRefusal(session.out(), value, reason);
  }

  void standInForTooLong(Session& session, std::size_t /*lineNumber*/) override {
    format_->appendTooLong(session.out());
  }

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
