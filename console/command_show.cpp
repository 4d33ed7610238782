// ipconv show: every form of each address or prefix, and what it is.
#include <algorithm>
#include <iterator>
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
constexpr StyleName kStyles[] = {{"text", ShowFormat::Style::kText},
                                 {"json", ShowFormat::Style::kJson},
                                 {"tsv", ShowFormat::Style::kTsv},
                                 {"env", ShowFormat::Style::kEnv}};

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

 private:
  std::unique_ptr<ShowFormat> format_;
};

}  // namespace

int runShow(std::string_view /*word*/, const std::vector<std::string>& args,
            const CommandLineStreams& streams) {
  std::vector<std::string> values = args;
  LineOptions lineOptions;
  auto style = ShowFormat::Style::kText;
  bool header = false;
  const auto own = [&](std::string_view option, OptionWords& words) -> std::optional<int> {
    if (option == "--json") {
      style = ShowFormat::Style::kJson;
    } else if (option == "--header") {
      header = true;
    } else if (option == "--format") {
      const std::optional<std::string> given = words.argument();
      const auto* const found =
          std::find_if(std::begin(kStyles), std::end(kStyles),
                       [&given](const auto& each) { return given == each.name; });
      if (found == std::end(kStyles)) {
        return usageError(
            streams.err, given ? "invalid format " + shown(*given) : std::string("missing format"));
      }
      style = found->style;
    } else {
      return unrecognizedOption(streams.err, option);
    }
    return std::nullopt;
  };
  if (const auto status = takeCommandOptions(values, lineOptions, streams.err, own)) {
    return *status;
  }
  // The text blocks are several lines an address, and env's names hold
  // one address: neither can stand in a line of a table.
  if (lineOptions.layered() &&
      (style == ShowFormat::Style::kText || style == ShowFormat::Style::kEnv)) {
    return usageError(streams.err, "--field, --append and --null need --format json or tsv");
  }
  if (style == ShowFormat::Style::kEnv && values.size() != 1) {
    return usageError(streams.err, "--format env takes one ADDRESS");
  }
  Show show(ShowFormat::make(style, header));
  return runWithLineOptions(show, lineOptions, values, streams);
}

}  // namespace ipconv
