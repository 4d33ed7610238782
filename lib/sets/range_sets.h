// Lists of addresses as sets: what one list holds less the others, what
// two hold in common, where two differ, what a list leaves out of its
// address space, how many addresses it holds, and which of its entries
// overlap one another.
//
// The operations on sets take RangeSets after merge(), so each walks the
// sorted, disjoint spans of both at once: O(n + m), whatever the number of
// addresses. Their results are merged sets too, ready to be given back as
// the fewest prefixes (RangeSet::forEachPrefix) or as ranges.
#ifndef IPCONV_SETS_RANGE_SETS_H
#define IPCONV_SETS_RANGE_SETS_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/write_text.h"
#include "sets/address_count.h"

namespace ipconv {

// A set of addresses of both families, gathered as ranges and given back
// as the fewest prefixes that cover exactly their union.
//
// It holds one entry per range added, whatever the range's size (::/0 is
// one entry): 8 bytes for IPv4, 32 for IPv6. merge() sorts them and joins
// those that overlap or touch, in place.
class RangeSet {
 public:
  void add(const Range& range);

  // The entries held: all those added, or after merge() the joined ones.
  // Only the tests ask, to see that a huge range is still one entry.
  [[nodiscard]] std::size_t size() const { return ipv4_.size() + ipv6_.size(); }

  void merge();

  // After merge(): calls each(range) for the disjoint ranges, which do not
  // touch either, in order, IPv4 first.
  template <typename Each>
  void forEachRange(Each each) const {
    for (const Span<std::uint32_t>& span : ipv4_) {
      each(Range{Ipv4{span.first}, Ipv4{span.last}});
    }
    for (const Span<Uint128>& span : ipv6_) {
      each(Range{Ipv6{span.first}, Ipv6{span.last}});
    }
  }

  // After merge(): calls each(prefix) for the fewest prefixes whose union
  // is the set, in order, IPv4 first.
  template <typename Each>
  void forEachPrefix(Each each) const {
    forEachRange([&each](const Range& range) { forEachPrefixOf(range, each); });
  }

  template <typename Bits>
  struct Span {
    Bits first;
    Bits last;
  };
  using Spans4 = std::vector<Span<std::uint32_t>>;
  using Spans6 = std::vector<Span<Uint128>>;

  // After merge(): the joined spans of each family, for the set operations
  // (range_sets.h), which walk both of two sets at once.
  [[nodiscard]] const Spans4& spans4() const { return ipv4_; }
  [[nodiscard]] const Spans6& spans6() const { return ipv6_; }

  // The set of `ranges`, merged.
  static RangeSet ofRanges(const std::vector<Range>& ranges) {
    RangeSet set;
    for (const Range& range : ranges) {
      set.add(range);
    }
    set.merge();
    return set;
  }

  // A set of spans that are already sorted, disjoint and not touching, as
  // the set operations give them: merged as it stands.
  static RangeSet ofMerged(Spans4 ipv4, Spans6 ipv6) {
    RangeSet set;
    set.ipv4_ = std::move(ipv4);
    set.ipv6_ = std::move(ipv6);
    return set;
  }

 private:
  std::vector<Span<std::uint32_t>> ipv4_;
  std::vector<Span<Uint128>> ipv6_;
};

namespace detail {

template <typename Bits>
using Spans = std::vector<RangeSet::Span<Bits>>;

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

template <typename Bits, typename Keep, typename Each>
void forEachPiece(const Spans<Bits>& a, const Spans<Bits>& b, Family family, Keep& keep,
                  Each& each) {
  if (a.empty() && b.empty()) {
    return;  // nothing to walk: the space itself would be one segment
  }
  sweep(a, b, static_cast<Bits>(~Bits{0}), [&](Bits first, Bits last, bool inA, bool inB) {
    if (keep(inA, inB)) {
      each(Range{Address{family, first}, Address{family, last}}, inA, inB);
    }
  });
}

}  // namespace detail

// The pieces of the two merged sets' spaces on which keep(inA, inB)
// holds, in order, IPv4 first, each to each(range, inA, inB) as it is
// found rather than held, so that an answer as large as its lists costs
// no memory of its own. Each boundary between two pieces is where a span
// of either set begins or ends: pieces of one kind (the same inA and inB)
// never touch, pieces of two kinds may. A family that neither set holds
// any of is passed over.
template <typename Keep, typename Each>
void forEachPiece(const RangeSet& a, const RangeSet& b, Keep keep, Each each) {
  detail::forEachPiece(a.spans4(), b.spans4(), Family::kIpv4, keep, each);
  detail::forEachPiece(a.spans6(), b.spans6(), Family::kIpv6, keep, each);
}

// exclude(from, less) as each(range), in order.
template <typename Each>
void forEachExcluded(const RangeSet& from, const RangeSet& less, Each each) {
  forEachPiece(
      from, less, [](bool inFrom, bool inLess) { return inFrom && !inLess; },
      [&each](const Range& range, bool /*inFrom*/, bool /*inLess*/) { each(range); });
}

// Every address that either set holds.
RangeSet unionOf(const RangeSet& a, const RangeSet& b);

// The addresses of `from` that `less` does not hold: the first list less
// all the others, once the others are merged into one set.
RangeSet exclude(const RangeSet& from, const RangeSet& less);

// The addresses that both hold; folded over many lists, what every list
// holds.
RangeSet common(const RangeSet& a, const RangeSet& b);

// The addresses of `space` (one family's range, such as a prefix's) that
// the set does not hold. The set's other family plays no part.
RangeSet complementWithin(const RangeSet& set, const Range& space);

// The addresses that the set does not hold, of the whole space of each
// family it holds any of: a set of IPv4 addresses only has an IPv4
// complement, and an empty set an empty one.
RangeSet complementOf(const RangeSet& set);

// complementWithin and complementOf as each(range), in order.
template <typename Each>
void forEachComplementWithin(const RangeSet& set, const Range& space, Each each) {
  RangeSet spaceSet;
  spaceSet.add(space);
  forEachPiece(
      set, spaceSet, [](bool inSet, bool inSpace) { return inSpace && !inSet; },
      [&each](const Range& range, bool /*inSet*/, bool /*inSpace*/) { each(range); });
}
template <typename Each>
void forEachComplement(const RangeSet& set, Each each) {
  forEachPiece(
      set, RangeSet{}, [](bool inSet, bool /*inNone*/) { return !inSet; },
      [&each](const Range& range, bool /*inSet*/, bool /*inNone*/) { each(range); });
}

// Where two sets differ: each piece is held by one of them only, and says
// which. The pieces are in order, IPv4 first; two pieces that follow each
// other without a gap are on different sides.
enum class Side { kLeft, kRight };
struct DiffPiece {
  Range range;
  Side side;

  friend bool operator==(const DiffPiece& a, const DiffPiece& b) {
    return a.range == b.range && a.side == b.side;
  }
};
struct Difference {
  std::vector<DiffPiece> pieces;

  [[nodiscard]] bool equal() const { return pieces.empty(); }
};
Difference differenceOf(const RangeSet& left, const RangeSet& right);

// differenceOf's pieces as each(piece), in order, none of them held.
template <typename Each>
void forEachDifference(const RangeSet& left, const RangeSet& right, Each each) {
  forEachPiece(
      left, right, [](bool inLeft, bool inRight) { return inLeft != inRight; },
      [&each](const Range& range, bool inLeft, bool /*inRight*/) {
        each(DiffPiece{range, inLeft ? Side::kLeft : Side::kRight});
      });
}

// A range as the set commands write it: the fewest prefixes, one a line,
// or with `asRanges` the range itself, FIRST-LAST, a single address alone
// as iprange writes it. Each line begins with `mark`; lineDone() after
// each, so that a caller may write them out as they come.
template <typename LineDone>
void appendRangeLines(std::string& out, const Range& range, bool asRanges, std::string_view mark,
                      LineDone lineDone) {
  if (asRanges) {
    out += mark;
    if (range.first == range.last) {
      appendAddress(out, range.first);
    } else {
      appendRange(out, range);
    }
    out += '\n';
    lineDone();
    return;
  }
  forEachPrefixOf(range, [&out, mark, &lineDone](const Prefix& prefix) {
    out += mark;
    appendPrefix(out, prefix);
    out += '\n';
    lineDone();
  });
}

// The number of distinct addresses of each family that a merged set holds:
// up to 2^32 and 2^128.
struct FamilyCounts {
  AddressCount ipv4;
  AddressCount ipv6;
};
FamilyCounts countOf(const RangeSet& set);
// "IPv4 N" and "IPv6 N" lines, one for each family the set holds, as the
// command line and the page both write a count.
void appendFamilyCounts(std::string& out, const RangeSet& set);

// ---- Overlaps within one list, its entries as written.

// An entry of a list and its place there (an argument's index or a line
// number), which the overlaps name it by.
struct ListEntry {
  Range range;
  std::size_t index = 0;
};

// How two entries that share an address lie to each other, the first of
// the pair being the one with the lower index.
enum class Overlap {
  kEqual,    // the same addresses
  kHolds,    // the first holds every address of the second
  kHeldBy,   // the second holds every address of the first
  kPartial,  // each has addresses the other has not
};

Overlap overlapOf(const Range& first, const Range& second);
// The word written between the two entries of a pair: "equals", "holds",
// "inside" or "overlaps".
std::string_view overlapWord(Overlap overlap);

// One entry of a pair as the pair's line names it: its list, from 1, or 0
// when there is one list only; its line or place there; its text as
// written.
struct PlacedEntry {
  std::size_t list = 0;
  std::size_t at = 0;
  std::string_view text;
};

// A pair's line: "7: 10.1.0.0/16 holds 9: 10.1.2.0/24", or with several
// lists "1:7: 10.1.0.0/16 holds 2:3: 10.1.2.0/24".
void appendOverlapLine(std::string& out, const PlacedEntry& first, Overlap overlap,
                       const PlacedEntry& second);

// What can be asked of lists, in the order the page offers them.
enum class ListOperation : int {
  kAggregate,
  kOverlaps,
  kCount,
  kExclude,  // the first list less the others
  kCommon,
  kDiff,
  kComplement,
};

// Whether an operation answers when a value of its lists was refused.
// Aggregate alone does: what it writes is the union of the values read,
// which says what it stands for. Any other answer from a list with a
// value left out would answer for a list that was not given, wrongly and
// with no sign of it but the diagnostic, so there is none.
constexpr bool answersDespiteRefusals(ListOperation operation) {
  return operation == ListOperation::kAggregate;
}

namespace detail {

// Gives a pair to the callback: true to go on, which a callback that
// returns nothing always does.
template <typename Each>
bool giveOverlap(Each& each, const ListEntry& first, const ListEntry& second) {
  const Overlap overlap = overlapOf(first.range, second.range);
  if constexpr (std::is_void_v<decltype(each(first, second, overlap))>) {
    each(first, second, overlap);
    return true;
  } else {
    return static_cast<bool>(each(first, second, overlap));
  }
}

}  // namespace detail

// Calls each(first, second, overlap) for every pair of entries that share
// an address, the entry with the lower index first (of equal indices, the
// one met first). The pairs come as the sweep finds them, by the first
// address of the later-starting entry; the callback may be called a
// number of times quadratic in the entries (a list of one prefix written
// n times), but never for a pair that does not overlap. A callback that
// returns a bool ends the walk by returning false, so that a reader that
// keeps only the first pairs does not pay for all the others.
//
// Entries are sorted by first address, and an active heap keeps, by their
// last addresses, those not yet ended: when an entry comes, the ended ones
// leave, and every one left overlaps it. O(n log n) besides the pairs.
template <typename Each>
void forEachOverlap(std::vector<ListEntry> entries, Each each) {
  std::sort(entries.begin(), entries.end(), [](const ListEntry& a, const ListEntry& b) {
    if (a.range.first != b.range.first) {
      return a.range.first < b.range.first;
    }
    return a.index < b.index;
  });
  const auto endsLater = [](const ListEntry* a, const ListEntry* b) {
    return b->range.last < a->range.last;
  };
  std::vector<const ListEntry*> active;  // a min-heap by last address
  for (const ListEntry& entry : entries) {
    // Address order puts every IPv4 address first, so an entry of the
    // other family also ends every active one.
    while (!active.empty() && active.front()->range.last < entry.range.first) {
      std::pop_heap(active.begin(), active.end(), endsLater);
      active.pop_back();
    }
    for (const ListEntry* other : active) {
      const bool more = other->index <= entry.index ? detail::giveOverlap(each, *other, entry)
                                                    : detail::giveOverlap(each, entry, *other);
      if (!more) {
        return;
      }
    }
    active.push_back(&entry);
    std::push_heap(active.begin(), active.end(), endsLater);
  }
}

}  // namespace ipconv

#endif  // IPCONV_SETS_RANGE_SETS_H
