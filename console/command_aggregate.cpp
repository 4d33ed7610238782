// ipconv aggregate: every address, prefix and range given, as the fewest
// prefixes that cover exactly their union.
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "convert/network.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"
#include "run.h"

namespace ipconv {
namespace {

// What is held grows with the number of values, never with the number of
// addresses they stand for. All of them are collected before anything is
// written, so that a run that fails for memory writes no partial answer.
class Aggregate final : public Command {
 public:
  // A blank input line stands for nothing; a blank argument is refused.
  void value(Run& run, std::string_view value, std::size_t line) override {
    if (value.empty() && line > 0) {
      return;
    }
    const Result<Range> range = readAddressRange(value);
    if (!range) {
      run.refuse(value, line, range.refusal());
      return;
    }
    set_.add(range.value());
  }

  // One a line, written a block at a time (a line at a time to a
  // terminal).
  void finish(Run& run) override {
    set_.merge();
    set_.forEachPrefix([&run](const Prefix& prefix) {
      std::string& text = run.out();
      appendPrefix(text, prefix);
      text += '\n';
      run.lineDone();
    });
  }

 private:
  RangeSet set_;
};

}  // namespace

int runAggregate(std::string_view /*word*/, const std::vector<std::string>& args,
                 const CommandLineStreams& streams) {
  Aggregate aggregate;
  Run run(streams);
  return run.feed(aggregate, args);
}

}  // namespace ipconv
