// ipconv common: the addresses that every list holds.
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

int runCommon(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  SetOptions options;
  if (const std::string problem = readSetOptions(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  if (options.lists.empty()) {
    return usageError(streams.err, word, "missing LIST");
  }
  Session session(streams);
  // One list is held besides the answer so far, which only shrinks.
  RangeSet held = readMergedLists(session, options.lists, 0, 0);
  for (std::size_t i = 1; i < options.lists.size(); ++i) {
    held = common(held, readMergedLists(session, options.lists, i, i));
  }
  if (!listsReadWhole(session, ListOperation::kCommon)) {
    return session.end();
  }
  writeSet(session, held, options.ranges);
  return session.end();
}

}  // namespace ipconv
