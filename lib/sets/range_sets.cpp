/*
 * Builds merged sets and reports from the piece walks declared in the header. Each set operation
 * picks its pieces by membership and passes them, in order, to a gatherer that joins neighbours,
 * so the result is merged without another sort. RangeSet's own add and merge are the other way in:
 * add only appends, and merge must run before a set is used in an operation or counted. The rest
 * counts addresses and words the relation between two entries.
 */
#include "sets/range_sets.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ipconv {
namespace {

// Whether `next`, which starts no earlier than `joined` does, overlaps it
// or starts right after its end. The end may be the family's last address,
// so the test never adds one to it.
template <typename Bits>
bool touches(const RangeSet::Span<Bits>& joined, const RangeSet::Span<Bits>& next) {
  // The subtraction is reached only when next.first is above joined.last, so it can't wrap below
  // zero. A span ending at 9 touches one starting at 10.
  return next.first <= joined.last || next.first - 1 == joined.last;
}

// Sorts by first address, then joins each run of spans that overlap or
// touch into its first span, and drops the rest.
template <typename Bits>
void sortAndJoin(std::vector<RangeSet::Span<Bits>>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const RangeSet::Span<Bits>& a, const RangeSet::Span<Bits>& b) {
              return a.first < b.first;
            });
  std::size_t kept = 0;
  for (const RangeSet::Span<Bits>& span : spans) {
    if (kept > 0 && touches(spans[kept - 1], span)) {
      // The later span may lie inside the joined one: 0-100 followed by 10-20 must still end at
      // 100.
      spans[kept - 1].last = std::max(spans[kept - 1].last, span.last);
    } else {
      // Writing in place is sound because kept never passes the span being read.
      spans[kept++] = span;
    }
  }
  spans.resize(kept);
}

template <typename Bits>
using Span = RangeSet::Span<Bits>;
template <typename Bits>
using Spans = std::vector<Span<Bits>>;

// Appends a piece to merged spans, joining it to the last one when it
// starts right after it (pieces of two kinds that are both kept).
template <typename Bits>
void append(Spans<Bits>& spans, Bits first, Bits last) {
  // Pieces come in ascending order, so none follows one that ends at the family's last address,
  // where the sum would wrap to 0. In a union, 0-9 held by one set and 10-19 by the other become
  // 0-19.
  if (!spans.empty() && spans.back().last + 1 == first) {
    spans.back().last = last;
  } else {
    spans.push_back({first, last});
  }
}

// Pieces gathered, in order, into a merged set.
class Gathered {
 public:
  void add(const Range& range) {
    if (range.first.is4()) {
      append(ipv4_, static_cast<std::uint32_t>(range.first.bits),
             static_cast<std::uint32_t>(range.last.bits));
    } else {
      append(ipv6_, range.first.bits, range.last.bits);
    }
  }
  // Moves the vectors out, so it is called once, after the last add; hence the call on an rvalue.
  RangeSet set() && { return RangeSet::ofMerged(std::move(ipv4_), std::move(ipv6_)); }

 private:
  RangeSet::Spans4 ipv4_;
  RangeSet::Spans6 ipv6_;
};

// The pieces that `keep` takes, joined, as a merged set.
template <typename Keep>
RangeSet combine(const RangeSet& a, const RangeSet& b, Keep keep) {
  Gathered gathered;
  forEachPiece(a, b, keep, [&gathered](const Range& range, bool /*inA*/, bool /*inB*/) {
    gathered.add(range);
  });
  return std::move(gathered).set();
}

// The sizes are simply added up, which counts distinct addresses only because merged spans are
// disjoint.
template <typename Bits>
AddressCount countOf(const Spans<Bits>& spans, Family family) {
  AddressCount count;
  for (const Span<Bits>& span : spans) {
    count += AddressCount::of(Range{Address{family, span.first}, Address{family, span.last}});
  }
  return count;
}

}  // namespace

RangeSet unionOf(const RangeSet& a, const RangeSet& b) {
  return combine(a, b, [](bool inA, bool inB) { return inA || inB; });
}

RangeSet exclude(const RangeSet& from, const RangeSet& less) {
  Gathered gathered;
  forEachExcluded(from, less, [&gathered](const Range& range) { gathered.add(range); });
  return std::move(gathered).set();
}

RangeSet common(const RangeSet& a, const RangeSet& b) {
  return combine(a, b, [](bool inA, bool inB) { return inA && inB; });
}

RangeSet complementWithin(const RangeSet& set, const Range& space) {
  Gathered gathered;
  forEachComplementWithin(set, space, [&gathered](const Range& range) { gathered.add(range); });
  return std::move(gathered).set();
}

RangeSet complementOf(const RangeSet& set) {
  Gathered gathered;
  forEachComplement(set, [&gathered](const Range& range) { gathered.add(range); });
  return std::move(gathered).set();
}

// Pieces are kept as they come, not joined by Gathered: neighbours lie on different sides, and
// joining them would lose which side each is on.
Difference differenceOf(const RangeSet& left, const RangeSet& right) {
  Difference difference;
  forEachDifference(left, right,
                    [&difference](const DiffPiece& piece) { difference.pieces.push_back(piece); });
  return difference;
}

FamilyCounts countOf(const RangeSet& set) {
  return {countOf(set.spans4(), Family::kIpv4), countOf(set.spans6(), Family::kIpv6)};
}

void appendFamilyCounts(std::string& out, const RangeSet& set) {
  const FamilyCounts counts = countOf(set);
  if (!set.spans4().empty()) {
    out += "IPv4 ";
    appendCount(out, counts.ipv4);
    out += '\n';
  }
  if (!set.spans6().empty()) {
    out += "IPv6 ";
    appendCount(out, counts.ipv6);
    out += '\n';
  }
}

// Equality goes first because equal ranges would also pass the test for kHolds. The ranges must
// share an address, since disjoint ones would come out as kPartial.
Overlap overlapOf(const Range& first, const Range& second) {
  if (first == second) {
    return Overlap::kEqual;
  }
  const bool firstHolds = !(second.first < first.first) && !(first.last < second.last);
  if (firstHolds) {
    return Overlap::kHolds;
  }
  const bool secondHolds = !(first.first < second.first) && !(second.last < first.last);
  return secondHolds ? Overlap::kHeldBy : Overlap::kPartial;
}

std::string_view overlapWord(Overlap overlap) {
  switch (overlap) {
    case Overlap::kEqual:
      return "equals";
    case Overlap::kHolds:
      return "holds";
    case Overlap::kHeldBy:
      return "inside";
    case Overlap::kPartial:
      // Leaves the switch for the return after it, so that every path returns a word.
      break;
  }
  return "overlaps";
}

namespace {

void appendPlaced(std::string& out, const PlacedEntry& entry) {
  // List 0 means a single list, whose number is left out: "7: " rather than "1:7: ".
  if (entry.list > 0) {
    out += std::to_string(entry.list);
    out += ':';
  }
  out += std::to_string(entry.at);
  out += ": ";
  out += entry.text;
}

}  // namespace

void appendOverlapLine(std::string& out, const PlacedEntry& first, Overlap overlap,
                       const PlacedEntry& second) {
  appendPlaced(out, first);
  out += ' ';
  out += overlapWord(overlap);
  out += ' ';
  appendPlaced(out, second);
  out += '\n';
}

void RangeSet::add(const Range& range) {
  if (range.first.is4()) {
    ipv4_.push_back({static_cast<std::uint32_t>(range.first.bits),
                     static_cast<std::uint32_t>(range.last.bits)});
  } else {
    ipv6_.push_back({range.first.bits, range.last.bits});
  }
}

// The families are joined apart, as an IPv4 and an IPv6 address can have the same number. Merging
// again changes nothing, and a later add calls for another merge.
void RangeSet::merge() {
  sortAndJoin(ipv4_);
  sortAndJoin(ipv6_);
}

}  // namespace ipconv
