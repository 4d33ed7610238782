// ipconv count: how many distinct addresses the lists hold, exactly, for
// each family present (the whole IPv6 space holds 2^128).
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_reading.h"
#include "session.h"
#include "set_options.h"
#include "sets/range_sets.h"

namespace ipconv {

int runCount(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  SetOptions options;
  if (const std::string problem = readSetOptions(words, true, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Session session(streams);
  const RangeSet set = readMergedLists(session, options.lists, 0, options.lists.size() - 1);
  if (!listsReadWhole(session, ListOperation::kCount)) {
    return session.end();
  }
  appendFamilyCounts(session.out(), set);
  return session.end();
}

}  // namespace ipconv
