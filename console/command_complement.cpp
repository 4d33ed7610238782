// ipconv complement: what a list leaves out of its address space: of the
// whole space of each family it holds, or of the prefix given by --within.
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_reading.h"
#include "session.h"
#include "set_options.h"
#include "set_output.h"
#include "sets/range_sets.h"

namespace ipconv {

int runComplement(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams) {
  SetOptions options;
  if (const std::string problem = readSetOptions(words, true, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Session session(streams);
  const RangeSet set = readMergedLists(session, options.lists, 0, options.lists.size() - 1);
  if (!listsReadWhole(session, ListOperation::kComplement)) {
    return session.end();
  }
  // Written as found: the answer may be as long as the list.
  const auto write = [&session, &options](const Range& range) {
    writeRange(session, range, options.ranges);
  };
  if (options.within) {
    forEachComplementWithin(set, *options.within, write);
  } else {
    forEachComplement(set, write);
  }
  return session.end();
}

}  // namespace ipconv
