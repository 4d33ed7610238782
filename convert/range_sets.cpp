#include "convert/range_sets.h"

#include <cstdint>

namespace ipconv {
namespace {

template <typename Bits>
using Span = RangeSet::Span<Bits>;
template <typename Bits>
using Spans = std::vector<Span<Bits>>;

// Walks a family's whole space, 0 to `max`, in the segments on which
// membership of both `a` and `b` stays the same: each segment ends where a
// span of either begins or ends, so there are at most 2(n + m) + 1 of
// them. Calls each(first, last, inA, inB) in order. A span may end at
// `max`, so nothing is ever added to an end before it is compared.
template <typename Bits, typename Each>
void sweep(const Spans<Bits>& a, const Spans<Bits>& b, Bits max, Each each) {
  std::size_t i = 0;
  std::size_t j = 0;
  Bits position = 0;
  for (;;) {
    // Every span before i (and j) ended before `position`.
    const bool inA = i < a.size() && a[i].first <= position;
    const bool inB = j < b.size() && b[j].first <= position;
    Bits end = max;
    if (i < a.size()) {
      end = std::min(end, inA ? a[i].last : a[i].first - 1);
    }
    if (j < b.size()) {
      end = std::min(end, inB ? b[j].last : b[j].first - 1);
    }
    each(position, end, inA, inB);
    if (end == max) {
      return;
    }
    position = end + 1;
    // Spans neither touch nor overlap, so at most one of each set ends.
    if (i < a.size() && a[i].last < position) {
      ++i;
    }
    if (j < b.size() && b[j].last < position) {
      ++j;
    }
  }
}

// Appends a segment to merged spans, joining it to the last one when it
// starts right after it.
template <typename Bits>
void append(Spans<Bits>& spans, Bits first, Bits last) {
  if (!spans.empty() && spans.back().last + 1 == first) {
    spans.back().last = last;
  } else {
    spans.push_back({first, last});
  }
}

// The segments of a family's space that `keep` takes, joined.
template <typename Bits, typename Keep>
Spans<Bits> combine(const Spans<Bits>& a, const Spans<Bits>& b, Keep keep) {
  Spans<Bits> out;
  if (a.empty() && b.empty()) {
    return out;  // nothing to walk: the space itself would be one segment
  }
  sweep(a, b, static_cast<Bits>(~Bits{0}),
        [&out, &keep](Bits first, Bits last, bool inA, bool inB) {
          if (keep(inA, inB)) {
            append(out, first, last);
          }
        });
  return out;
}

template <typename Keep>
RangeSet combine(const RangeSet& a, const RangeSet& b, Keep keep) {
  return RangeSet::ofMerged(combine(a.spans4(), b.spans4(), keep),
                            combine(a.spans6(), b.spans6(), keep));
}

template <typename Bits>
void appendDifference(const Spans<Bits>& left, const Spans<Bits>& right, Family family,
                      std::vector<DiffPiece>& pieces) {
  if (left.empty() && right.empty()) {
    return;
  }
  sweep(left, right, static_cast<Bits>(~Bits{0}),
        [&](Bits first, Bits last, bool inLeft, bool inRight) {
          if (inLeft != inRight) {
            pieces.push_back({Range{Address{family, first}, Address{family, last}},
                              inLeft ? Side::kLeft : Side::kRight});
          }
        });
}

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
  return combine(from, less, [](bool inFrom, bool inLess) { return inFrom && !inLess; });
}

RangeSet common(const RangeSet& a, const RangeSet& b) {
  return combine(a, b, [](bool inA, bool inB) { return inA && inB; });
}

RangeSet complementWithin(const RangeSet& set, const Range& space) {
  RangeSet spaceSet;
  spaceSet.add(space);
  const auto outside = [](bool inSet, bool inSpace) { return inSpace && !inSet; };
  if (space.first.is4()) {
    return RangeSet::ofMerged(combine(set.spans4(), spaceSet.spans4(), outside), {});
  }
  return RangeSet::ofMerged({}, combine(set.spans6(), spaceSet.spans6(), outside));
}

RangeSet complementOf(const RangeSet& set) {
  const auto outside = [](bool inSet, bool /*inNone*/) { return !inSet; };
  return RangeSet::ofMerged(combine(set.spans4(), RangeSet::Spans4{}, outside),
                            combine(set.spans6(), RangeSet::Spans6{}, outside));
}

Difference differenceOf(const RangeSet& left, const RangeSet& right) {
  Difference difference;
  appendDifference(left.spans4(), right.spans4(), Family::kIpv4, difference.pieces);
  appendDifference(left.spans6(), right.spans6(), Family::kIpv6, difference.pieces);
  return difference;
}

FamilyCounts countOf(const RangeSet& set) {
  return {countOf(set.spans4(), Family::kIpv4), countOf(set.spans6(), Family::kIpv6)};
}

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

}  // namespace ipconv
