// ipconv anonymize: log lines with every address cut to its first bits.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "field_layer.h"
#include "session.h"
#include "text/anonymize.h"

namespace ipconv {
namespace {

// Each line as it stands, its addresses cut; a line too long to be kept
// is refused and gives an empty line, since passing it on would pass its
// addresses on whole.
class Anonymize final : public ValueCommand {
 public:
  explicit Anonymize(const AnonymizeOptions& options) : options_(options) {}

  [[nodiscard]] bool keepsBlanks() const override { return true; }

  std::optional<Refusal> value(Session& session, std::string_view value,
                               std::size_t /*lineNumber*/) override {
    std::string& out = session.out();
    appendAnonymized(out, value, options_);
    out += '\n';
    return std::nullopt;
  }

  // Lines come a block at a time, cut here, which spares each line the
  // reader's and the session's steps.
  [[nodiscard]] bool takesBlocks() const override { return true; }

  std::size_t block(Session& session, std::string_view lines, std::size_t number) override {
    return forEachLineOfBlock(session, lines, number,
                              [&](std::string_view line, std::size_t lineNumber) {
                                (void)value(session, line, lineNumber);
                              });
  }

  void standInForTooLong(Session& session, std::size_t /*lineNumber*/) override {
    session.out() += '\n';
  }

  // Each line is cut on its own.
  [[nodiscard]] std::unique_ptr<ValueCommand> part() const override {
    return std::make_unique<Anonymize>(options_);
  }

 private:
  const AnonymizeOptions& options_;
};

}  // namespace

// The operands are FILEs, as grep's and sed's are: a log named on the
// command line is read, never taken for a line of text. --ipv4 32 --ipv6
// 128 keeps every address as it is, and is taken: a script that chooses
// the bits may choose to keep them all.
int runAnonymize(std::string_view /*word*/, const CommandWords& words,
                 const CommandLineStreams& streams) {
  AnonymizeOptions options;
  if (const auto bits = words.value("--ipv4")) {
    options.kept.ipv4 = bitsOf(*bits);
  }
  if (const auto bits = words.value("--ipv6")) {
    options.kept.ipv6 = bitsOf(*bits);
  }
  options.keepNonGlobal = words.has("--keep-nonglobal");
  Anonymize anonymize(options);
  return runFilesWithLineOptions(anonymize, lineOptionsOf(words), words.operands, streams);
}

}  // namespace ipconv
