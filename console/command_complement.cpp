// ipconv complement: what a list leaves out of its address space: of the
// whole space of each family it holds, or of the prefix given by --within.
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_arguments.h"
#include "run.h"
#include "sets/range_sets.h"

namespace ipconv {

int runComplement(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = readListWords(words, true, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Run run(streams);
  const RangeSet set = readLists(run, options.lists, 0, options.lists.size() - 1);
  if (!listsWhole(run, ListOperation::kComplement)) {
    return endWithoutAnswer(run, kExitNone);
  }
  // Written as found: the answer may be as long as the list.
  const auto write = [&run, &options](const Range& range) {
    writeRange(run, range, options.ranges);
  };
  if (options.within) {
    forEachComplementWithin(set, *options.within, write);
  } else {
    forEachComplement(set, write);
  }
  return run.finishWith(kExitOk);
}

}  // namespace ipconv
