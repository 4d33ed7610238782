// ipconv exclude: the first list less everything in the others, as
// WireGuard's AllowedIPs are written ("everything but these networks").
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

int runExclude(std::string_view word, const CommandWords& words,
               const CommandLineStreams& streams) {
  SetOptions options;
  if (const std::string problem = readSetOptions(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  if (options.lists.empty()) {
    return usageError(streams.err, word, "missing LIST");
  }
  Session session(streams);
  const RangeSet from = readMergedLists(session, options.lists, 0, 0);
  const RangeSet less = readMergedLists(session, options.lists, 1, options.lists.size() - 1);
  if (!listsReadWhole(session, ListOperation::kExclude)) {
    return session.end();
  }
  // Written as found: the answer may be as long as the first list.
  forEachExcluded(from, less, [&session, &options](const Range& range) {
    writeRange(session, range, options.ranges);
  });
  return session.end();
}

}  // namespace ipconv
