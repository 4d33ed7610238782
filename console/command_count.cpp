// ipconv count: how many distinct addresses the lists hold, exactly, for
// each family present (the whole IPv6 space holds 2^128).
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_arguments.h"
#include "run.h"
#include "sets/range_sets.h"

namespace ipconv {

int runCount(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = readListWords(words, true, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Run run(streams);
  const RangeSet set = readLists(run, options.lists, 0, options.lists.size() - 1);
  if (!listsWhole(run, ListOperation::kCount)) {
    return endWithoutAnswer(run, kExitNone);
  }
  appendFamilyCounts(run.out(), set);
  return run.finishWith(kExitOk);
}

}  // namespace ipconv
