// ipconv anonymize: log lines with every address cut to its first bits.
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "fields.h"
#include "run.h"
#include "text/anonymize.h"

namespace ipconv {
namespace {

// Each line as it stands, its addresses cut; a line too long to be kept
// is refused and gives an empty line, since passing it on would pass its
// addresses on whole.
class Anonymize final : public Command {
 public:
  explicit Anonymize(const AnonymizeOptions& options) : options_(options) {}

  [[nodiscard]] bool wholeLines() const override { return true; }

  void value(Run& run, std::string_view value, std::size_t /*line*/) override {
    std::string& out = run.out();
    appendAnonymized(out, value, options_);
    out += '\n';
  }

  void tooLong(Run& run, std::size_t /*line*/) override { run.out() += '\n'; }

 private:
  const AnonymizeOptions& options_;
};

// A number of bits from 0 to `width`; nullopt for anything else.
std::optional<int> bitsOf(const std::optional<std::string>& given, int width) {
  int bits = -1;
  if (!given || given->empty()) {
    return std::nullopt;
  }
  const char* end = given->data() + given->size();
  if (std::from_chars(given->data(), end, bits).ptr != end || bits < 0 || bits > width) {
    return std::nullopt;
  }
  return bits;
}

}  // namespace

int runAnonymize(std::string_view /*word*/, const std::vector<std::string>& args,
                 const CommandLineStreams& streams) {
  std::vector<std::string> values = args;
  LineOptions lineOptions;
  AnonymizeOptions options;
  const auto own = [&](std::string_view option, OptionWords& words) -> std::optional<int> {
    if (option == "--keep-nonglobal") {
      options.keepNonGlobal = true;
    } else if (option == "--ipv4" || option == "--ipv6") {
      const bool four = option == "--ipv4";
      const std::optional<std::string> given = words.argument();
      const std::optional<int> bits = bitsOf(given, four ? 32 : 128);
      if (!bits) {
        return usageError(streams.err, given ? "invalid number of bits " + shown(*given)
                                             : std::string("missing number of bits"));
      }
      (four ? options.kept.ipv4 : options.kept.ipv6) = *bits;
    } else {
      return unrecognizedOption(streams.err, option);
    }
    return std::nullopt;
  };
  if (const auto status = takeCommandOptions(values, lineOptions, streams.err, own)) {
    return *status;
  }
  Anonymize anonymize(options);
  return runWithLineOptions(anonymize, lineOptions, values, streams);
}

}  // namespace ipconv
