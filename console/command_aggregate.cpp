// ipconv aggregate: every address, prefix and range given, as the fewest
// prefixes that cover exactly their union.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "commands.h"
#include "list_reading.h"
#include "session.h"
#include "set_options.h"
#include "set_output.h"
#include "sets/range_sets.h"
#include "text/list_lines.h"

namespace ipconv {
namespace {

// The lines of standard input, one value each, when no list is given.
// What is held grows with the number of values, never with the number of
// addresses they stand for.
class Aggregate final : public ValueCommand {
 public:
  explicit Aggregate(bool ranges) : ranges_(ranges) {}

  // Each line as any list's line is read: a blank line or a comment
  // stands for nothing.
  std::optional<Refusal> value(Session& /*session*/, std::string_view line,
                               std::size_t /*lineNumber*/) override {
    const std::optional<ListLine> read = readListLine(line, ListTags::kNone);
    if (!read) {
      return std::nullopt;
    }
    const Result<Range> range = readAddressRange(read->entry);
    if (!range) {
      return range.refusal();
    }
    set_.add(range.value());
    return std::nullopt;
  }

  void finish(Session& session) override {
    set_.merge();
    writeSet(session, set_, ranges_);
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
  SetOptions options;
  if (const std::string problem = readSetOptions(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Session session(streams);
  if (options.lists.empty() || (options.lists.size() == 1 && options.lists[0] == "-")) {
    Aggregate aggregate(options.ranges);
    return session.feed(aggregate, {});
  }
  const RangeSet set = readMergedLists(session, options.lists, 0, options.lists.size() - 1);
  if (listsReadWhole(session, ListOperation::kAggregate) && !session.outputFailed()) {
    writeSet(session, set, options.ranges);
  }
  return session.end();
}

}  // namespace ipconv
