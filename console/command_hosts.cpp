// ipconv hosts: every address of each prefix, range or address, one a
// line.
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "address/standard_reading.h"
#include "commands.h"
#include "run.h"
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

// The lines are made a block at a time straight into the run's output,
// which writes each block as it fills: memory stays one block however
// many addresses there are, and a reader that has seen enough (head)
// stops the run at its next write.
class Hosts final : public Command {
 public:
  explicit Hosts(bool usable) : usable_(usable) {}

  // A blank input line stands for nothing; a blank argument is refused.
  void value(Run& run, std::string_view value, std::size_t line) override {
    if (value.empty() && line > 0) {
      return;
    }
    const Result<Range> range = addressesOf(value, usable_);
    if (!range) {
      run.refuse(value, line, range.refusal());
      return;
    }
    AddressLines lines(range.value());
    while (lines.appendTo(run.out(), OutputBuffer::kBlock)) {
      run.lineDone();
      if (run.outputFailed()) {
        return;
      }
    }
  }

 private:
  bool usable_;
};

}  // namespace

int runHosts(std::string_view /*word*/, const CommandWords& words,
             const CommandLineStreams& streams) {
  Hosts hosts(words.has("--usable"));
  Run run(streams);
  return run.feed(hosts, words.operands);
}

}  // namespace ipconv
