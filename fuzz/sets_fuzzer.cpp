// Any bytes, decoded as two lists of ranges of both families, go through
// every set operation. Beyond not crashing, they must keep to what sets
// are:
//   - every result is merged: sorted, IPv4 first, disjoint, not touching;
//   - A is (A except B) joined with (A common B), and A except B meets B
//     nowhere; common is the same both ways round;
//   - the difference's left pieces are A except B and its right ones B
//     except A, and A differs from itself nowhere;
//   - the complement of the complement within each whole space is A;
//   - |A| + |B except A| = |A or B|, exactly, past 2^128;
//   - each overlap reported within A's entries as written is a pair that
//     shares an address, named by its relation, and there are as many as
//     a check of every pair finds.
// A broken promise prints why and aborts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/uint128.h"
#include "input_lines.h"
#include "sets/range_sets.h"

namespace {

using ipconv::Address;
using ipconv::Family;
using ipconv::Range;
using ipconv::RangeSet;
using ipconv::Uint128;
using ipconv::fuzz::fail;

// Each entry is four bytes: which list and family, where it starts near
// one of a few anchors (both ends of the space among them, so that ranges
// pile up and reach the ends), and how far it reaches.
struct Lists {
  std::vector<Range> a;
  std::vector<Range> b;
};

Lists decode(const std::uint8_t* data, std::size_t size) {
  const std::array<Uint128, 4> anchors4 = {0, 0x0A000000U, 0x80000000U, 0xFFFF0000U};
  const std::array<Uint128, 4> anchors6 = {0, Uint128{0x20010DB8U} << 96U, Uint128{1} << 127U,
                                           ipconv::kUint128Max - 0xFFFFU};
  Lists lists;
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    const unsigned control = data[at];
    const Family family = (control & 2U) != 0 ? Family::kIpv6 : Family::kIpv4;
    const int width = family == Family::kIpv4 ? 32 : 128;
    const Uint128 all = ipconv::hostMask(width, 0);
    const std::size_t anchor = (control >> 2U) & 3U;
    Uint128 first = (family == Family::kIpv4 ? anchors4 : anchors6)[anchor] +
                    ((Uint128{data[at + 1]} << 8U) | data[at + 2]);
    first = first > all ? all : first;
    const unsigned reach = data[at + 3];
    const auto bits = static_cast<int>((reach & 0x7FU) % static_cast<unsigned>(width + 1));
    if ((control & 0x10U) != 0) {
      first &= ~ipconv::hostMask(width, width - bits);  // an aligned prefix
    }
    const Uint128 span = (reach & 0x80U) != 0
                             ? ipconv::hostMask(width, width - bits)
                             : Uint128{data[at + 2]}
                                   << static_cast<unsigned>(std::min(bits, width - 8));
    const Uint128 last = span > all - first ? all : first + span;
    ((control & 1U) != 0 ? lists.b : lists.a).push_back({{family, first}, {family, last}});
  }
  return lists;
}

std::vector<Range> rangesOf(const RangeSet& set) {
  std::vector<Range> ranges;
  set.forEachRange([&ranges](const Range& range) { ranges.push_back(range); });
  return ranges;
}

void checkMerged(const RangeSet& set, const char* what) {
  const std::vector<Range> ranges = rangesOf(set);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].last < ranges[i].first || ranges[i].first.family != ranges[i].last.family) {
      fail(std::string(what) + ": a range that ends before it starts");
    }
    if (i == 0) {
      continue;
    }
    const Range& before = ranges[i - 1];
    const Range& range = ranges[i];
    if (!(before.last < range.first)) {
      fail(std::string(what) + ": not sorted, or overlapping");
    }
    if (before.last.family == range.first.family && before.last.bits + 1 == range.first.bits) {
      fail(std::string(what) + ": two ranges that touch");
    }
  }
}

bool same(const RangeSet& x, const RangeSet& y) { return rangesOf(x) == rangesOf(y); }

// Two ranges that share an address, as the sweep must name them.
ipconv::Overlap relationOf(const Range& x, const Range& y) {
  const bool xHolds = !(y.first < x.first) && !(x.last < y.last);
  const bool yHolds = !(x.first < y.first) && !(y.last < x.last);
  if (xHolds) {
    return yHolds ? ipconv::Overlap::kEqual : ipconv::Overlap::kHolds;
  }
  return yHolds ? ipconv::Overlap::kHeldBy : ipconv::Overlap::kPartial;
}

bool share(const Range& x, const Range& y) {
  return x.first.family == y.first.family && !(x.last < y.first) && !(y.last < x.first);
}

void checkOverlaps(const std::vector<Range>& list) {
  std::vector<ipconv::ListEntry> entries;
  for (std::size_t i = 0; i < list.size(); ++i) {
    entries.push_back({list[i], i});
  }
  std::size_t reported = 0;
  ipconv::forEachOverlap(entries, [&](const ipconv::ListEntry& first,
                                      const ipconv::ListEntry& second, ipconv::Overlap overlap) {
    const Range& x = first.range;
    const Range& y = second.range;
    if (first.index >= second.index) {
      fail("an overlap whose first entry has the higher index");
    }
    if (!share(x, y)) {
      fail("an overlap of entries that share no address");
    }
    if (overlap != relationOf(x, y)) {
      fail("an overlap with the wrong relation");
    }
    ++reported;
  });
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (share(list[i], list[j])) {
        ++pairs;
      }
    }
  }
  if (reported != pairs) {
    fail("not every overlapping pair reported once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Lists lists = decode(data, size);
  const RangeSet a = RangeSet::ofRanges(lists.a);
  const RangeSet b = RangeSet::ofRanges(lists.b);
  checkMerged(a, "merge");

  const RangeSet except = ipconv::exclude(a, b);
  const RangeSet both = ipconv::common(a, b);
  const RangeSet either = ipconv::unionOf(a, b);
  checkMerged(except, "exclude");
  checkMerged(both, "common");
  checkMerged(either, "union");
  if (!same(ipconv::unionOf(except, both), a)) {
    fail("A is not (A except B) and (A common B)");
  }
  if (ipconv::common(except, b).size() != 0) {
    fail("A except B meets B");
  }
  if (!same(both, ipconv::common(b, a))) {
    fail("common depends on the order");
  }

  const ipconv::Difference difference = ipconv::differenceOf(a, b);
  RangeSet left;
  RangeSet right;
  for (const ipconv::DiffPiece& piece : difference.pieces) {
    (piece.side == ipconv::Side::kLeft ? left : right).add(piece.range);
  }
  if (rangesOf(left) != rangesOf(except) || rangesOf(right) != rangesOf(ipconv::exclude(b, a))) {
    fail("the difference's sides are not the two excepts");
  }
  if (difference.equal() != same(a, b) || !ipconv::differenceOf(a, a).equal()) {
    fail("the difference does not say whether the sets are equal");
  }

  const Range whole4{ipconv::Ipv4{0}, ipconv::Ipv4{0xFFFFFFFFU}};
  const Range whole6{ipconv::Ipv6{0}, ipconv::Ipv6{ipconv::kUint128Max}};
  const RangeSet complement =
      ipconv::unionOf(ipconv::complementWithin(a, whole4), ipconv::complementWithin(a, whole6));
  checkMerged(complement, "complement");
  if (ipconv::common(complement, a).size() != 0) {
    fail("the complement meets the set");
  }
  if (!same(ipconv::unionOf(ipconv::complementWithin(complement, whole4),
                            ipconv::complementWithin(complement, whole6)),
            a)) {
    fail("the complement of the complement is not the set");
  }

  const ipconv::FamilyCounts countA = ipconv::countOf(a);
  const ipconv::FamilyCounts countRest = ipconv::countOf(ipconv::exclude(b, a));
  const ipconv::FamilyCounts countEither = ipconv::countOf(either);
  if (countA.ipv4 + countRest.ipv4 != countEither.ipv4 ||
      countA.ipv6 + countRest.ipv6 != countEither.ipv6) {
    fail("|A| + |B except A| is not |A or B|");
  }

  checkOverlaps(lists.a);
  return 0;
}
