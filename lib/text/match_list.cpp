#include "text/match_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <queue>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "text/list_lines.h"

namespace ipconv {

static_assert(sizeof(MatchEntry) <= 64, "a million entries should stay near 64 MB");
static_assert(sizeof(IndexedSpan<Uint128>) == 36, "an IPv6 span is its ends and entry");
static_assert(sizeof(RangeIndex::Interval<Uint128>) == 20,
              "an IPv6 interval is its start and entry");

namespace {

constexpr std::string_view kSeparators = ", \t\r\n\v\f";
constexpr std::string_view kAny = "any";

template <typename Bits>
using Span = IndexedSpan<Bits>;

// One past each span's last, in order: the cuts besides the spans' firsts.
template <typename Bits>
std::vector<Bits> sortedEnds(const std::vector<Span<Bits>>& spans) {
  std::vector<Bits> ends;
  ends.reserve(spans.size());
  for (const Span<Bits>& span : spans) {
    if (span.last != static_cast<Bits>(~Bits{0})) {
      ends.push_back(static_cast<Bits>(span.last + 1));
    }
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

// The elementary intervals of the spans and the narrowest span over each;
// see RangeIndex. Widths are last - first, which orders spans by their
// number of addresses without overflowing at a whole space. The spans are
// in order of their firsts; beside them the sweep holds only their ends
// and the intervals it makes.
//
// Spans that overlap without one holding the other, which only ranges
// can do, need this general sweep; see nestedSweep for the rest.
template <typename Bits>
RangeIndex::Intervals<Bits> sweep(const std::vector<Span<Bits>>& spans) {
  // The cuts are the spans' firsts, now in order, and their ends; the
  // sweep merges the two.
  const std::vector<Bits> ends = sortedEnds(spans);

  // The spans begun so far, narrowest on top; those that ended are only
  // dropped when they come to the top, since only the top matters. Each
  // is held with what the order needs, not as a place in `spans`, which a
  // million entries would make a miss of the cache at every comparison.
  struct Open {
    Bits width;
    Bits last;
    std::uint32_t entry;
  };
  const auto wider = [](const Open& a, const Open& b) {
    return a.width != b.width ? a.width > b.width : a.entry > b.entry;
  };
  std::priority_queue<Open, std::vector<Open>, decltype(wider)> open(wider);

  RangeIndex::Intervals<Bits> intervals;
  intervals.list.reserve(spans.size() + ends.size() + 1);
  std::size_t next = 0;
  std::size_t nextEnd = 0;
  Bits cut = 0;
  while (true) {
    for (; next < spans.size() && spans[next].first <= cut; ++next) {
      const Span<Bits>& span = spans[next];
      open.push({static_cast<Bits>(span.last - span.first), span.last, span.entry});
    }
    while (!open.empty() && open.top().last < cut) {
      open.pop();
    }
    const std::uint32_t owner = open.empty() ? RangeIndex::kNone : open.top().entry;
    if (intervals.list.empty() || intervals.list.back().owner != owner) {
      intervals.list.push_back({cut, owner});
    }
    // The next cut: the least first or end above this one.
    while (nextEnd < ends.size() && ends[nextEnd] <= cut) {
      ++nextEnd;
    }
    const bool haveFirst = next < spans.size();
    const bool haveEnd = nextEnd < ends.size();
    if (!haveFirst && !haveEnd) {
      break;
    }
    cut = !haveEnd || (haveFirst && spans[next].first < ends[nextEnd]) ? spans[next].first
                                                                       : ends[nextEnd];
  }
  return intervals;
}

// Appends an interval, or gives the last one a new owner when it begins
// at the same place, and joins neighbours with the same owner, so that
// the list is the same as the general sweep's.
template <typename Bits>
void cutAt(std::vector<RangeIndex::Interval<Bits>>& list, Bits start, std::uint32_t owner) {
  if (list.back().start == start) {
    list.back().owner = owner;
    if (list.size() > 1 && list[list.size() - 2].owner == owner) {
      list.pop_back();
    }
  } else if (list.back().owner != owner) {
    list.push_back({start, owner});
  }
}

// The sweep where every two spans are disjoint or one holds the other, as
// prefixes always are: the open spans then form a stack, each inside the
// one below, so the top is the narrowest and the next to end, and neither
// the ends need sorting apart nor a heap ordering. The spans are in order
// of their firsts, the wider first where two begin together, and the
// first listed first where two are the same. Nothing when two spans
// overlap otherwise.
template <typename Bits>
std::optional<RangeIndex::Intervals<Bits>> nestedSweep(const std::vector<Span<Bits>>& spans) {
  RangeIndex::Intervals<Bits> intervals;
  std::vector<RangeIndex::Interval<Bits>>& list = intervals.list;
  list.reserve(2 * spans.size() + 1);
  list.push_back({0, RangeIndex::kNone});
  std::vector<const Span<Bits>*> open;
  // The top of the stack ends: the one below it, or none, owns what follows.
  const auto close = [&open, &list]() {
    const Bits last = open.back()->last;
    open.pop_back();
    if (last != static_cast<Bits>(~Bits{0})) {
      cutAt(list, static_cast<Bits>(last + 1),
            open.empty() ? RangeIndex::kNone : open.back()->entry);
    }
  };
  for (const Span<Bits>& span : spans) {
    while (!open.empty() && open.back()->last < span.first) {
      close();
    }
    if (!open.empty()) {
      const Span<Bits>& top = *open.back();
      if (span.last > top.last) {
        return std::nullopt;
      }
      if (span.first == top.first && span.last == top.last) {
        continue;  // the same span listed again later, never the narrowest
      }
    }
    open.push_back(&span);
    cutAt(list, span.first, span.entry);
  }
  while (!open.empty()) {
    close();
  }
  return intervals;
}

// One family's intervals and their table; the spans are let go as soon as
// the sweep is done with them, before the other family's sweep.
template <typename Bits>
bool sweepsBefore(const Span<Bits>& a, const Span<Bits>& b) {
  if (a.first != b.first) {
    return a.first < b.first;
  }
  return a.last != b.last ? a.last > b.last : a.entry < b.entry;
}

// The spans in the order the sweeps take them (sweepsBefore), which a
// lambda lets the sort inline where a function's address would not.
template <typename Bits>
void sortSpans(std::vector<Span<Bits>>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span<Bits>& a, const Span<Bits>& b) { return sweepsBefore(a, b); });
}

// A million IPv4 spans in random order took a comparison sort a third of
// the load; three passes of a radix sort by their firsts, 11 bits at a
// time, take a fraction of that. Spans with the same first, few at a
// time, are then put in order among themselves.
void sortSpans(std::vector<Span<std::uint32_t>>& spans) {
  constexpr unsigned kDigitBits = 11;
  constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
  std::vector<Span<std::uint32_t>> other(spans.size());
  for (unsigned shift = 0; shift < 32; shift += kDigitBits) {
    const auto digit = [shift](const Span<std::uint32_t>& span) {
      return (span.first >> shift) & (kDigits - 1);
    };
    std::vector<std::size_t> place(kDigits + 1, 0);
    for (const Span<std::uint32_t>& span : spans) {
      ++place[digit(span) + 1];
    }
    for (std::size_t d = 1; d <= kDigits; ++d) {
      place[d] += place[d - 1];
    }
    for (const Span<std::uint32_t>& span : spans) {
      other[place[digit(span)]++] = span;
    }
    spans.swap(other);
  }
  other = {};
  for (auto group = spans.begin(); group != spans.end();) {
    const std::uint32_t first = group->first;
    const auto end = std::find_if(group + 1, spans.end(), [first](const Span<std::uint32_t>& span) {
      return span.first != first;
    });
    if (end - group > 1) {
      std::sort(group, end, [](const Span<std::uint32_t>& a, const Span<std::uint32_t>& b) {
        return sweepsBefore(a, b);
      });
    }
    group = end;
  }
}

template <typename Bits>
RangeIndex::Intervals<Bits> intervalsOf(std::vector<Span<Bits>>& spans) {
  sortSpans(spans);
  std::optional<RangeIndex::Intervals<Bits>> nested = nestedSweep(spans);
  RangeIndex::Intervals<Bits> intervals = nested ? std::move(*nested) : sweep(spans);
  spans = {};
  intervals.index();
  return intervals;
}

// The number of the highest bit set, 0 for the lowest; only for bits > 0.
int highestBit(std::uint32_t bits) { return 31 - __builtin_clz(bits); }
int highestBit(Uint128 bits) {
  const auto high = static_cast<std::uint64_t>(bits >> 64U);
  return high != 0 ? 127 - __builtin_clzll(high)
                   : 63 - __builtin_clzll(static_cast<std::uint64_t>(bits));
}

}  // namespace

std::optional<MatchEntryFault> MatchList::addEntry(std::string_view text, std::size_t offset,
                                                   std::string_view tag, std::uint32_t source,
                                                   std::uint32_t number) {
  // A tag is whatever the rest of a line holds; more than fits the
  // entry's count is cut rather than refused, as nobody writes one.
  const std::string_view kept = tag.substr(0, std::min<std::size_t>(tag.size(), 0xFFFFFFFFU));
  const auto add = [&](const Range& range) {
    const auto index = static_cast<std::uint32_t>(size_++);
    if (range.first.is4()) {
      ranges_.ipv4.push_back({static_cast<std::uint32_t>(range.first.bits),
                              static_cast<std::uint32_t>(range.last.bits), index});
    } else {
      ranges_.ipv6.push_back({range.first.bits, range.last.bits, index});
    }
    if (!keepTexts_) {
      return;
    }
    MatchEntry entry;
    entry.first = range.first.bits;
    entry.last = range.last.bits;
    entry.family = range.first.family;
    entry.source = source;
    entry.line = number;
    entry.textAt = pool_.size();
    entry.textSize = static_cast<std::uint32_t>(text.size());
    entry.tagSize = static_cast<std::uint32_t>(kept.size());
    pool_.append(text);
    pool_.append(kept);
    entries_.push_back(entry);
  };
  if (text == kAny) {
    add(Range{Ipv4{0}, Ipv4{0xFFFFFFFFU}});
    add(Range{Ipv6{0}, Ipv6{kUint128Max}});
    return std::nullopt;
  }
  const Result<Range> range = readAddressRange(text);
  if (!range) {
    return MatchEntryFault{text, offset, range.refusal()};
  }
  add(range.value());
  return std::nullopt;
}

std::optional<MatchEntryFault> MatchList::addPatterns(std::string_view patterns,
                                                      std::uint32_t source) {
  const std::size_t sizeBefore = size_;
  const std::size_t ipv4Before = ranges_.ipv4.size();
  const std::size_t ipv6Before = ranges_.ipv6.size();
  const std::size_t entriesBefore = entries_.size();
  const std::size_t poolBefore = pool_.size();
  std::size_t at = 0;
  while ((at = patterns.find_first_not_of(kSeparators, at)) != std::string_view::npos) {
    const std::size_t end = std::min(patterns.find_first_of(kSeparators, at), patterns.size());
    if (auto fault = addEntry(patterns.substr(at, end - at), at, {}, source, 0)) {
      // All or nothing: the caller gives up on a faulty argument, and a
      // set left half filled would only be a trap.
      size_ = sizeBefore;
      ranges_.ipv4.resize(ipv4Before);
      ranges_.ipv6.resize(ipv6Before);
      entries_.resize(entriesBefore);
      pool_.resize(poolBefore);
      return fault;
    }
    at = end;
  }
  if (size_ == sizeBefore) {
    return MatchEntryFault{patterns, 0, Refusal{message::kNoPatterns}};
  }
  return std::nullopt;
}

std::optional<MatchEntryFault> MatchList::addListLine(std::string_view line, std::uint32_t source,
                                                      std::uint32_t number) {
  const std::optional<ListLine> read = readListLine(line, ListTags::kKept);
  if (!read) {
    return std::nullopt;
  }
  return addEntry(read->entry, read->offset, read->tag, source, number);
}

// By value: the index sorts the ranges in place and lets them go.
// cppcheck-suppress passedByValue
RangeIndex::RangeIndex(IndexedRanges ranges, bool mappedIpv4) {
  constexpr Uint128 kMapped = Uint128{0xFFFFU} << 32U;
  constexpr Uint128 kMappedLast = kMapped | 0xFFFFFFFFU;
  const bool ipv6ReachesMapped = std::any_of(
      ranges.ipv6.begin(), ranges.ipv6.end(),
      [&](const Span<Uint128>& span) { return span.first <= kMappedLast && span.last >= kMapped; });
  // Most lists hold no IPv6 entry there, and a mapped address is then
  // looked up as IPv4 at no cost in memory; otherwise the IPv4 entries
  // are copied among the IPv6 ones, where the sweep weighs them together.
  mappedAsIpv4_ = mappedIpv4 && !ipv6ReachesMapped;
  if (mappedIpv4 && ipv6ReachesMapped) {
    ranges.ipv6.reserve(ranges.ipv6.size() + ranges.ipv4.size());
    for (const Span<std::uint32_t>& span : ranges.ipv4) {
      ranges.ipv6.push_back({kMapped | span.first, kMapped | span.last, span.entry});
    }
  }
  ipv4_ = intervalsOf(ranges.ipv4);
  ipv6_ = intervalsOf(ranges.ipv6);
}

template <typename Bits>
void RangeIndex::Intervals<Bits>::index() {
  if (list.size() < 3 || list.size() >= kDirect) {
    return;
  }
  // The bits that vary between the second start and the last, at least
  // 16 of them, and the bucket is the top 16 of those.
  const Bits low = list[1].start;
  const int varying = std::max(highestBit(static_cast<Bits>(low ^ list.back().start)) + 1, 16);
  shift = static_cast<unsigned>(varying - 16);
  const Bits span = static_cast<Bits>(Bits{1} << static_cast<unsigned>(varying - 1));
  base = static_cast<Bits>(low & ~static_cast<Bits>(span - 1 + span));
  const auto lastOffset = static_cast<Bits>((Bits{1} << shift) - 1);
  buckets.resize(65536);
  summary.assign(65536 / 4, 0);
  std::size_t interval = 0;
  for (std::uint32_t bucket = 0; bucket < 65536; ++bucket) {
    const auto first = static_cast<Bits>(base + (static_cast<Bits>(bucket) << shift));
    while (interval + 1 < list.size() && list[interval + 1].start <= first) {
      ++interval;
    }
    const bool whole = interval + 1 == list.size() ||
                       list[interval + 1].start > static_cast<Bits>(first + lastOffset);
    const std::uint32_t owner = list[interval].owner;
    std::uint8_t state = kMixed;
    if (whole && (owner == kNone || owner < kDirectNone)) {
      buckets[bucket] = owner == kNone ? kNone : kDirect | owner;
      state = owner == kNone ? kOutside : kInside;
    } else {
      buckets[bucket] = static_cast<std::uint32_t>(interval);
    }
    summary[bucket / 4] =
        static_cast<std::uint8_t>(summary[bucket / 4] | (state << (bucket % 4 * 2)));
  }
}

template <typename Bits>
std::uint32_t RangeIndex::Intervals<Bits>::ownerOf(Bits bits) const {
  if (buckets.empty()) {  // one interval or two
    return list.size() == 2 && bits >= list[1].start ? list[1].owner : list[0].owner;
  }
  if (bits < list[1].start) {
    return list.front().owner;
  }
  if (bits >= list.back().start) {
    return list.back().owner;
  }
  const std::uint32_t slot = buckets[static_cast<std::size_t>((bits - base) >> shift)];
  if ((slot & kDirect) != 0) {
    return slot == kNone ? kNone : slot & ~kDirect;
  }
  return search(slot, bits);
}

template <typename Bits>
bool RangeIndex::Intervals<Bits>::contains(Bits bits) const {
  if (buckets.empty() || bits < list[1].start || bits >= list.back().start) {
    return ownerOf(bits) != kNone;
  }
  const auto bucket = static_cast<std::size_t>((bits - base) >> shift);
  const unsigned state = (static_cast<unsigned>(summary[bucket / 4]) >> (bucket % 4 * 2)) & 3U;
  if (state != kMixed) {
    return state == kInside;
  }
  return search(buckets[bucket], bits) != kNone;
}

// The owner of an address in a bucket that holds more than one interval,
// the first of which is `slot`.
template <typename Bits>
std::uint32_t RangeIndex::Intervals<Bits>::search(std::uint32_t slot, Bits bits) const {
  // The interval is the bucket's first or one after it, before the last
  // interval: steps of 1, 2, 4, ... from the first find an interval that
  // begins after the address, and a binary search the one before it, so a
  // bucket that holds many intervals costs a few steps more than one that
  // holds two.
  std::size_t low = slot;
  std::size_t high = low + 1;
  for (std::size_t step = 1; list[high].start <= bits; step *= 2) {
    low = high;
    high = std::min(low + step, list.size() - 1);
  }
  const auto begin = list.begin();
  const auto after = std::upper_bound(
      begin + static_cast<std::ptrdiff_t>(low) + 1, begin + static_cast<std::ptrdiff_t>(high), bits,
      [](Bits value, const Interval<Bits>& interval) { return value < interval.start; });
  return (after - 1)->owner;
}

bool RangeIndex::contains(const Address& address) const {
  return address.is4() || asIpv4(address) ? ipv4_.contains(static_cast<std::uint32_t>(address.bits))
                                          : ipv6_.contains(address.bits);
}

std::optional<std::size_t> RangeIndex::narrowest(const Address& address) const {
  const std::uint32_t owner = address.is4() || asIpv4(address)
                                  ? ipv4_.ownerOf(static_cast<std::uint32_t>(address.bits))
                                  : ipv6_.ownerOf(address.bits);
  if (owner == kNone) {
    return std::nullopt;
  }
  return owner;
}

}  // namespace ipconv
