/*
 * Writes lines into the session's buffer, with flushIfDue() as a callback so that output can leave
 * while a set is still being walked.
 */
#include "set_output.h"

namespace ipconv {

void writeRange(Session& session, const Range& range, bool ranges, std::string_view mark) {
  appendRangeLines(session.out(), range, ranges, mark, [&session] { session.flushIfDue(); });
}

void writeSet(Session& session, const RangeSet& set, bool ranges, std::string_view mark) {
  set.forEachRange(
      [&session, ranges, mark](const Range& range) { writeRange(session, range, ranges, mark); });
}

}  // namespace ipconv
