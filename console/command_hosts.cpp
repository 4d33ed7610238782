// ipconv hosts: every address of each prefix, range or address, one a
// line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "address/standard_reading.h"
#include "commands.h"
#include "session.h"
#include "sets/subnets.h"
#include "streams/output_buffer.h"

namespace ipconv {
namespace {

// What a value stands for: a prefix's addresses (its usable hosts with
// --usable), a range's, or one address.
Result<Range> addressesOf(std::string_view value, bool usable) {
  if (value.find('/') == std::string_view::npos) {
    return readAddressRange(value);
  }
  const Result<Prefix> prefix = readPrefix(value);
  if (!prefix) {
    return prefix.refusal();
  }
  return usable ? hostRange(prefix.value()) : rangeOf(prefix.value());
}

// The lines are made a block at a time straight into the session's output,
// which writes each block as it fills: memory stays one block however
// many addresses there are, and a reader that has seen enough (head)
// stops the run at its next write.
class Hosts final : public ValueCommand {
 public:
  explicit Hosts(bool usable) : usable_(usable) {}

  // A blank input line stands for nothing; a blank argument is refused.
  std::optional<Refusal> value(Session& session, std::string_view value,
                               std::size_t lineNumber) override {
    if (value.empty() && lineNumber > 0) {
      return std::nullopt;
    }
    const Result<Range> range = addressesOf(value, usable_);
    if (!range) {
      return range.refusal();
    }
    AddressLines lines(range.value());
    while (lines.appendTo(session.out(), OutputBuffer::kBlock)) {
      session.flushIfDue();
      if (session.outputFailed()) {
        break;
      }
    }
    return std::nullopt;
  }

 private:
  bool usable_;
};

}  // namespace

int runHosts(std::string_view /*word*/, const CommandWords& words,
             const CommandLineStreams& streams) {
  Hosts hosts(words.has("--usable"));
  Session session(streams);
  return session.feed(hosts, words.operands);
}

}  // namespace ipconv
