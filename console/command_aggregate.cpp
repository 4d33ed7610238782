// ipconv aggregate: every address, prefix and range given, as the fewest
// prefixes that cover exactly their union.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "commands.h"
#include "list_arguments.h"
#include "run.h"
#include "sets/range_sets.h"
#include "text/list_lines.h"

namespace ipconv {
namespace {

// The lines of standard input, one value each, when no list is given.
// What is held grows with the number of values, never with the number of
// addresses they stand for.
class Aggregate final : public Command {
 public:
  explicit Aggregate(bool ranges) : ranges_(ranges) {}

  // Each line as any list's line is read: a blank line or a comment
  // stands for nothing.
  void value(Run& run, std::string_view line, std::size_t number) override {
    const std::optional<ListLine> read = readListLine(line, ListTags::kNone);
    if (!read) {
      return;
    }
    const std::string_view value = read->entry;
    const Result<Range> range = readAddressRange(value);
    if (!range) {
      run.refuse(value, number, range.refusal());
      return;
    }
    set_.add(range.value());
  }

  void finish(Run& run) override {
    set_.merge();
    writeSet(run, set_, ranges_);
  }

 private:
  bool ranges_;
  RangeSet set_;
};

}  // namespace

// All of the values are collected before anything is written, so that a
// run that fails for memory or for a file it cannot read writes no partial
// answer. A refused value is left out, with its diagnostic and status 1:
// what is written is still the union of the values read.
int runAggregate(std::string_view word, const CommandWords& words,
                 const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = readListWords(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Run run(streams);
  if (options.lists.empty() || (options.lists.size() == 1 && options.lists[0] == "-")) {
    Aggregate aggregate(options.ranges);
    return run.feed(aggregate, {});
  }
  const RangeSet set = readLists(run, options.lists, 0, options.lists.size() - 1);
  if (!listsWhole(run, ListOperation::kAggregate) || run.outputFailed()) {
    return run.finishWith(kExitNone);
  }
  writeSet(run, set, options.ranges);
  return run.finishWith(run.refusals() > 0 ? kExitNone : kExitOk);
}

}  // namespace ipconv
