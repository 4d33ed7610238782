// ipconv common: the addresses that every list holds.
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_arguments.h"
#include "run.h"
#include "sets/range_sets.h"

namespace ipconv {

int runCommon(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = readListWords(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  if (options.lists.empty()) {
    return usageError(streams.err, word, "missing LIST");
  }
  Run run(streams);
  // One list is held besides the answer so far, which only shrinks.
  RangeSet held = readLists(run, options.lists, 0, 0);
  for (std::size_t i = 1; i < options.lists.size(); ++i) {
    held = common(held, readLists(run, options.lists, i, i));
  }
  if (!listsWhole(run, ListOperation::kCommon)) {
    return endWithoutAnswer(run, kExitNone);
  }
  writeSet(run, held, options.ranges);
  return run.finishWith(kExitOk);
}

}  // namespace ipconv
