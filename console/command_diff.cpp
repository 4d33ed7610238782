// ipconv diff: what is in exactly one of two lists, each piece marked with
// its side; the status says whether they hold the same addresses, as
// cmp's does, so that a script can ask whether a firewall list changed.
#include <string>
#include <string_view>
#include <vector>

#include "address/network.h"
#include "commands.h"
#include "list_arguments.h"
#include "run.h"
#include "sets/range_sets.h"

namespace ipconv {

int runDiff(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  ListOptions options;
  if (const std::string problem = readListWords(words, false, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  if (options.lists.size() != 2) {
    return usageError(streams.err, word,
                      options.lists.size() < 2 ? "expected two LISTs, not fewer"
                                               : "expected two LISTs, not more");
  }
  Run run(streams);
  const RangeSet left = readLists(run, options.lists, 0, 0);
  const RangeSet right = readLists(run, options.lists, 1, 1);
  if (!listsWhole(run, ListOperation::kDiff)) {
    // 1 says the lists differ, so a list that could not be read whole is
    // trouble, as for cmp and grep.
    return endWithoutAnswer(run, kExitTrouble);
  }
  bool equal = true;
  forEachDifference(left, right, [&](const DiffPiece& piece) {
    equal = false;
    writeRange(run, piece.range, options.ranges, piece.side == Side::kLeft ? "< " : "> ");
  });
  return run.finishWith(equal ? kExitOk : kExitNone, kExitTrouble);
}

}  // namespace ipconv
