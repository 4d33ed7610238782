// ipconv show: every form of each address or prefix, and what it is.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "convert/reverse_dns.h"
#include "convert/write_text.h"
#include "run.h"
#include "show_format.h"
#include "show/show_fields.h"

namespace ipconv {
namespace {

// Whether `text` ends as a reverse DNS name does ("in-addr.arpa",
// "ip6.arpa", with or without the final dot, in either case): no address
// or prefix does, so such a text is read as a name, and refused as one.
bool endsAsReverseName(std::string_view text) {
  if (!text.empty() && text.back() == '.') {
    text.remove_suffix(1);
  }
  constexpr std::string_view kArpa = ".arpa";
  if (text.size() < kArpa.size()) {
    return false;
  }
  const std::string_view end = text.substr(text.size() - kArpa.size());
  for (std::size_t i = 0; i < kArpa.size(); ++i) {
    if ((end[i] | 0x20) != kArpa[i]) {
      return false;
    }
  }
  return true;
}

// A reverse DNS name names its family, so it is shown as the address it
// stands for. A number or a hex text names none, and stays a conversion's.
Result<std::vector<ShowField>> fieldsOf(std::string_view input) {
  if (!endsAsReverseName(input)) {
    return showFields(input);
  }
  const Result<Address> address = readPtrName(input);
  if (!address) {
    return address.refusal();
  }
  return showFields(textOf(appendAddress, address.value()));
}

class Show final : public Command {
 public:
  explicit Show(std::unique_ptr<ShowFormat> format) : format_(std::move(format)) {}

  // Blank input lines are passed over; a blank argument is refused.
  void value(Run& run, std::string_view value, std::size_t line) override {
    if (value.empty() && line > 0) {
      return;
    }
    const auto fields = fieldsOf(value);
    if (!fields) {
      run.refuse(value, line, fields.refusal());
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
  bool json = false;
  for (const std::string& option : takeOptions(values)) {
    if (option != "--json") {
      return unrecognizedOption(streams.err, option);
    }
    json = true;
  }
  Show show(ShowFormat::make(json));
  Run run(streams);
  return run.feed(show, values);
}

}  // namespace ipconv
