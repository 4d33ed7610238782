// ipconv diff: what is in exactly one of two lists, each piece marked with
// its side; the status says whether they hold the same addresses, as
// cmp's does, so that a script can ask whether a firewall list changed.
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

int runDiff(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  SetOptions options;
  if (const std::string problem = readSetOptions(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  if (options.lists.size() != 2) {
    return usageError(streams.err, word,
                      options.lists.size() < 2 ? "expected two LISTs, not fewer"
                                               : "expected two LISTs, not more");
  }
  Session session(streams);
  const RangeSet left = readMergedLists(session, options.lists, 0, 0);
  const RangeSet right = readMergedLists(session, options.lists, 1, 1);
  if (!listsReadWhole(session, ListOperation::kDiff)) {
    // 1 says the lists differ, so a list that could not be read whole is
    // trouble, as for cmp and grep.
    return session.end(kExitOk, Session::StatusOne::kNo);
  }
  bool equal = true;
  forEachDifference(left, right, [&](const DiffPiece& piece) {
    equal = false;
    writeRange(session, piece.range, options.ranges, piece.side == Side::kLeft ? "< " : "> ");
  });
  return session.end(equal ? kExitOk : kExitNone, Session::StatusOne::kNo);
}

}  // namespace ipconv
