// Any bytes as the standard input of `ipconv aggregate`, run in-process.
// Beyond not crashing, its output must be the aggregate of the lines it
// accepted, which this target reads again with the library's readers:
//   - every output line is a prefix without host bits, written as the
//     writers write it;
//   - the prefixes are sorted, IPv4 first, and none overlaps the next;
//   - no two neighbours are the halves of one larger prefix;
//   - the runs of prefixes that follow each other without a gap are
//     exactly the union of the accepted lines' addresses, as this target
//     joins them itself;
//   - one diagnostic for every refused line, naming its line number, and
//     status 0 exactly when nothing was refused, else 1.
// A broken promise prints why and aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "command_line.h"
#include "input_lines.h"

namespace {

using ipconv::Address;
using ipconv::Prefix;
using ipconv::Range;

using ipconv::fuzz::fail;
using ipconv::fuzz::inputLines;
using ipconv::fuzz::withoutBlanks;

// The union of the ranges as disjoint ranges that do not touch, in order:
// each range joins the last one kept when it starts inside it or right
// after its end.
std::vector<Range> unionOf(std::vector<Range> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
    return a.first < b.first || (a.first == b.first && a.last < b.last);
  });
  std::vector<Range> joined;
  for (const Range& range : ranges) {
    if (!joined.empty()) {
      Range& last = joined.back();
      const bool sameFamily = last.last.family == range.first.family;
      const bool atEnd = last.last.bits == ipconv::hostMask(last.last.width(), 0);
      if (sameFamily && (atEnd || range.first.bits <= last.last.bits + 1)) {
        last.last = std::max(last.last, range.last);
        continue;
      }
    }
    joined.push_back(range);
  }
  return joined;
}

std::vector<Prefix> readOutput(const std::string& out) {
  std::vector<Prefix> prefixes;
  if (!out.empty() && out.back() != '\n') {
    fail("the output does not end with a newline");
  }
  for (const std::string_view line : inputLines(out)) {
    const auto prefix = ipconv::readPrefix(line);
    if (!prefix) {
      fail("an output line is no prefix: " + std::string(line));
    }
    if (ipconv::textOf(ipconv::appendPrefix, prefix.value()) != line) {
      fail("an output line is not written as the writers write it: " + std::string(line));
    }
    if (prefix.value().network() != prefix.value().address) {
      fail("an output prefix has host bits: " + std::string(line));
    }
    prefixes.push_back(prefix.value());
  }
  return prefixes;
}

void checkOrder(const std::vector<Prefix>& prefixes) {
  for (std::size_t i = 1; i < prefixes.size(); ++i) {
    const Prefix& before = prefixes[i - 1];
    const Prefix& prefix = prefixes[i];
    if (!(before.last() < prefix.address)) {
      fail("not sorted, or overlapping: " + ipconv::textOf(ipconv::appendPrefix, prefix));
    }
    const bool halves = before.length == prefix.length && before.length > 0 &&
                        before.last().family == prefix.address.family &&
                        before.last().bits + 1 == prefix.address.bits &&
                        Prefix{before.address, before.length - 1}.network() == before.address;
    if (halves) {
      fail("two halves of one prefix: " + ipconv::textOf(ipconv::appendPrefix, prefix));
    }
  }
}

// The output's runs of prefixes without a gap between them. Only for
// prefixes in order, so that none follows the last address of its family.
std::vector<Range> runsOf(const std::vector<Prefix>& prefixes) {
  std::vector<Range> runs;
  for (const Prefix& prefix : prefixes) {
    const Range range = ipconv::rangeOf(prefix);
    if (!runs.empty() && runs.back().last.family == range.first.family &&
        runs.back().last.bits + 1 == range.first.bits) {
      runs.back().last = range.last;
    } else {
      runs.push_back(range);
    }
  }
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<Range> accepted;
  std::size_t refused = 0;
  std::size_t number = 0;
  std::istringstream in{input};
  std::ostringstream out;
  std::ostringstream err;
  const int status = ipconv::runCommandLine({"aggregate"}, {in, out, err, false});
  const std::string errors = err.str();
  for (const std::string_view line : inputLines(input)) {
    ++number;
    // A list's line: a '#' begins a comment wherever it stands, since no
    // address holds one, and a line with nothing before it is no entry.
    const std::string_view value = withoutBlanks(line.substr(0, line.find('#')));
    if (value.empty()) {
      continue;
    }
    const auto range = ipconv::readAddressRange(value);
    if (range) {
      accepted.push_back(range.value());
      continue;
    }
    ++refused;
    if (errors.find("ipconv: line " + std::to_string(number) + ": ") == std::string::npos) {
      fail("no diagnostic for line " + std::to_string(number));
    }
  }
  if (static_cast<std::size_t>(std::count(errors.begin(), errors.end(), '\n')) != refused) {
    fail("not one diagnostic per refused line");
  }
  if (status != (refused == 0 ? 0 : 1)) {
    fail("the status does not say whether a line was refused");
  }
  const std::vector<Prefix> prefixes = readOutput(out.str());
  checkOrder(prefixes);
  if (runsOf(prefixes) != unionOf(accepted)) {
    fail("the prefixes do not cover exactly the accepted lines' addresses");
  }
  return 0;
}
