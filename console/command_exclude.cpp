// ipconv exclude: the first list less everything in the others, as
// WireGuard's AllowedIPs are written ("everything but these networks").
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_arguments.h"
#include "run.h"
#include "sets/range_sets.h"

namespace ipconv {

int runExclude(std::string_view word, const CommandWords& words,
               const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = readListWords(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  if (options.lists.empty()) {
    return usageError(streams.err, word, "missing LIST");
  }
  Run run(streams);
  const RangeSet from = readLists(run, options.lists, 0, 0);
  const RangeSet less = readLists(run, options.lists, 1, options.lists.size() - 1);
  if (!listsWhole(run, ListOperation::kExclude)) {
    return endWithoutAnswer(run, kExitNone);
  }
  // Written as found: the answer may be as long as the first list.
  forEachExcluded(from, less,
                  [&run, &options](const Range& range) { writeRange(run, range, options.ranges); });
  return run.finishWith(kExitOk);
}

}  // namespace ipconv
