// How the set commands write a set: one line for each prefix, or for each
// range with --ranges (a single address as itself), each flushed as it is
// written, for an answer may be far longer than its lists.
#ifndef IPCONV_CONSOLE_SET_OUTPUT_H
#define IPCONV_CONSOLE_SET_OUTPUT_H

#include <string_view>

#include "address/address.h"
#include "session.h"
#include "sets/range_sets.h"

namespace ipconv {

// Every range of a merged set, `mark` before each line.
void writeSet(Session& session, const RangeSet& set, bool ranges, std::string_view mark = {});
// One range's lines, as writeSet writes them.
void writeRange(Session& session, const Range& range, bool ranges, std::string_view mark = {});

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_SET_OUTPUT_H
