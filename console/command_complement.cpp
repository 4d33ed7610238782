// ipconv complement: what a list leaves out of its address space: of the
// whole space of each family it holds, or of the prefix given by --within.
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "convert/network.h"
#include "convert/range_sets.h"
#include "list_arguments.h"
#include "run.h"

namespace ipconv {

int runComplement(std::string_view /*word*/, const std::vector<std::string>& args,
                  const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = parseListOptions(args, "--ranges --within", true, options);
      !problem.empty()) {
    return usageError(streams.err, problem);
  }
  Run run(streams);
  RangeSet set;
  readListsInto(run, options.lists, 0, options.lists.size() - 1, set);
  if (!listsWhole(run)) {
    return endWithoutAnswer(run, kRefused);
  }
  set.merge();
  writeSet(run, options.within ? complementWithin(set, *options.within) : complementOf(set),
           options.ranges);
  return run.finishWith(kConverted);
}

}  // namespace ipconv
