// Lists as sets: union, exclude, common, difference, complement and count
// against a brute force that holds a small window of each family as one
// flag per address (a /16 of IPv4 and a /112 of IPv6, pinned to either end
// of the space so that 0.0.0.0, 255.255.255.255, :: and the last IPv6
// address come up); identities that must hold over random lists anywhere
// in the space; overlaps against a check of every pair; exact counts of
// the whole spaces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/uint128.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "sets/address_count.h"
#include "sets/range_sets.h"

namespace {

using ipconv::Address;
using ipconv::AddressCount;
using ipconv::Family;
using ipconv::ListEntry;
using ipconv::Overlap;
using ipconv::Prefix;
using ipconv::Range;
using ipconv::RangeSet;
using ipconv::Side;
using ipconv::Uint128;

std::string text(const Range& range) { return ipconv::textOf(ipconv::appendRange, range); }

std::vector<Range> rangesOf(const RangeSet& set) {
  std::vector<Range> ranges;
  set.forEachRange([&ranges](const Range& range) { ranges.push_back(range); });
  return ranges;
}

std::vector<std::string> texts(const std::vector<Range>& ranges) {
  std::vector<std::string> out;
  out.reserve(ranges.size());
  for (const Range& range : ranges) {
    out.push_back(text(range));
  }
  return out;
}

std::string countText(AddressCount count) {
  std::string out;
  ipconv::appendCount(out, count);
  return out;
}

// Drawing a number changes the engine.

// cppcheck-suppress constParameter
Uint128 random128(std::mt19937_64& random) { return (Uint128{random()} << 64U) | random(); }

// ---- The brute force: a window of 2^16 addresses of each family.

constexpr int kWindowBits = 16;
constexpr std::size_t kWindowSize = std::size_t{1} << kWindowBits;

struct Window {
  Family family;
  Uint128 base;

  [[nodiscard]] Address at(std::size_t offset) const { return {family, base + offset}; }
  [[nodiscard]] Range whole() const { return {at(0), at(kWindowSize - 1)}; }
};

// Both families' windows at one end of the space.
struct Windows {
  Window v4;
  Window v6;
  const char* name;
};

const std::vector<Windows>& windowPairs() {
  static const std::vector<Windows> pairs = {
      {{Family::kIpv4, 0}, {Family::kIpv6, 0}, "at the start of each space"},
      {{Family::kIpv4, Uint128{0xFFFF0000U}},
       {Family::kIpv6, ipconv::kUint128Max - (kWindowSize - 1)},
       "at the end of each space"},
  };
  return pairs;
}

using Bitmap = std::vector<bool>;

struct Model {
  Bitmap v4 = Bitmap(kWindowSize, false);
  Bitmap v6 = Bitmap(kWindowSize, false);
};

// A random list of entries inside the windows: short and long ranges,
// single addresses, aligned prefixes, and ranges pinned to either end of
// a window, so that lists overlap, nest, touch and reach the space's ends.
// Drawing from an engine changes it.
// cppcheck-suppress constParameter
std::vector<Range> randomList(std::mt19937_64& random, const Windows& windows) {
  std::vector<Range> list;
  const std::size_t entries = random() % 12;
  for (std::size_t i = 0; i < entries; ++i) {
    const Window& window = random() % 2 == 0 ? windows.v4 : windows.v6;
    std::size_t first = random() % kWindowSize;
    std::size_t last = first;
    switch (random() % 5) {
      case 0:  // one address
        break;
      case 1:  // short
        last = std::min(kWindowSize - 1, first + random() % 64);
        break;
      case 2: {  // an aligned prefix
        const std::size_t size = std::size_t{1} << (random() % 14);
        first &= ~(size - 1);
        last = first + size - 1;
        break;
      }
      case 3:  // from the window's start
        last = first;
        first = 0;
        break;
      default:  // to the window's end
        last = kWindowSize - 1;
        break;
    }
    list.push_back({window.at(first), window.at(last)});
  }
  return list;
}

// The flags are changed through it.

// cppcheck-suppress constParameter
Bitmap& flagsOf(Model& model, Family family) {
  return family == Family::kIpv4 ? model.v4 : model.v6;
}

Model modelOf(const std::vector<Range>& list, const Windows& windows) {
  Model model;
  for (const Range& range : list) {
    const Window& window = range.first.is4() ? windows.v4 : windows.v6;
    Bitmap& flags = flagsOf(model, range.first.family);
    // By offset: the last address may be the space's, with nothing after.
    const auto first = static_cast<std::size_t>(range.first.bits - window.base);
    const auto last = static_cast<std::size_t>(range.last.bits - window.base);
    for (std::size_t offset = first; offset <= last; ++offset) {
      flags[offset] = true;
    }
  }
  return model;
}

template <typename Keep>
Model combined(const Model& a, const Model& b, Keep keep) {
  Model out;
  for (std::size_t i = 0; i < kWindowSize; ++i) {
    out.v4[i] = keep(a.v4[i], b.v4[i]);
    out.v6[i] = keep(a.v6[i], b.v6[i]);
  }
  return out;
}

// The maximal runs of set flags, in order, IPv4 first: exactly what a
// merged set must give back, no two touching.
std::vector<Range> runsOf(const Model& model, const Windows& windows) {
  std::vector<Range> runs;
  for (const Window* window : {&windows.v4, &windows.v6}) {
    const Bitmap& flags = window->family == Family::kIpv4 ? model.v4 : model.v6;
    for (std::size_t i = 0; i < kWindowSize;) {
      if (!flags[i]) {
        ++i;
        continue;
      }
      const std::size_t first = i;
      while (i < kWindowSize && flags[i]) {
        ++i;
      }
      runs.push_back({window->at(first), window->at(i - 1)});
    }
  }
  return runs;
}

std::size_t flagsSet(const Bitmap& flags) {
  return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
}

// Each operation's ranges are the brute force's runs: the same addresses,
// and in the merged form (sorted, disjoint, not touching).
TEST(SetOperations, MatchTheBruteForceOverWindowsAtBothEnds) {
  std::mt19937_64 random(2026);
  for (const Windows& windows : windowPairs()) {
    SCOPED_TRACE(windows.name);
    for (int round = 0; round < 300; ++round) {
      const std::vector<Range> listA = randomList(random, windows);
      const std::vector<Range> listB = randomList(random, windows);
      SCOPED_TRACE("A: " + testing::PrintToString(texts(listA)));
      SCOPED_TRACE("B: " + testing::PrintToString(texts(listB)));
      const RangeSet a = RangeSet::ofRanges(listA);
      const RangeSet b = RangeSet::ofRanges(listB);
      const Model ma = modelOf(listA, windows);
      const Model mb = modelOf(listB, windows);
      const auto runs = [&windows](const Model& model) { return texts(runsOf(model, windows)); };

      EXPECT_EQ(texts(rangesOf(ipconv::unionOf(a, b))),
                runs(combined(ma, mb, [](bool x, bool y) { return x || y; })));
      EXPECT_EQ(texts(rangesOf(ipconv::exclude(a, b))),
                runs(combined(ma, mb, [](bool x, bool y) { return x && !y; })));
      EXPECT_EQ(texts(rangesOf(ipconv::common(a, b))),
                runs(combined(ma, mb, [](bool x, bool y) { return x && y; })));

      // Each side's pieces are the runs of what only that side holds, and
      // together they come in address order.
      const ipconv::Difference difference = ipconv::differenceOf(a, b);
      std::vector<Range> left;
      std::vector<Range> right;
      for (const ipconv::DiffPiece& piece : difference.pieces) {
        (piece.side == Side::kLeft ? left : right).push_back(piece.range);
      }
      EXPECT_EQ(texts(left), runs(combined(ma, mb, [](bool x, bool y) { return x && !y; })));
      EXPECT_EQ(texts(right), runs(combined(ma, mb, [](bool x, bool y) { return y && !x; })));
      EXPECT_TRUE(std::is_sorted(
          difference.pieces.begin(), difference.pieces.end(),
          [](const auto& x, const auto& y) { return x.range.first < y.range.first; }));
      EXPECT_EQ(difference.equal(), ma.v4 == mb.v4 && ma.v6 == mb.v6);

      for (const Window* window : {&windows.v4, &windows.v6}) {
        Model space;  // the window of this family only
        flagsOf(space, window->family).flip();
        const Model rest = combined(space, ma, [](bool x, bool y) { return x && !y; });
        EXPECT_EQ(texts(rangesOf(ipconv::complementWithin(a, window->whole()))), runs(rest))
            << "within " << text(window->whole());
      }

      const ipconv::FamilyCounts counts = ipconv::countOf(a);
      EXPECT_EQ(countText(counts.ipv4), std::to_string(flagsSet(ma.v4)));
      EXPECT_EQ(countText(counts.ipv6), std::to_string(flagsSet(ma.v6)));
    }
  }
}

// The complement of a family's whole space, compared where the window
// lies and, beyond it, as the one block of the rest of the space.
TEST(SetOperations, ComplementOfTheWholeSpaceOfEachFamilyPresent) {
  std::mt19937_64 random(7);
  for (const Windows& windows : windowPairs()) {
    SCOPED_TRACE(windows.name);
    for (int round = 0; round < 200; ++round) {
      const std::vector<Range> list = randomList(random, windows);
      SCOPED_TRACE(testing::PrintToString(texts(list)));
      const RangeSet set = RangeSet::ofRanges(list);
      const RangeSet complement = ipconv::complementOf(set);
      for (const Window* window : {&windows.v4, &windows.v6}) {
        const bool present = std::any_of(list.begin(), list.end(), [window](const Range& r) {
          return r.first.family == window->family;
        });
        RangeSet space;
        space.add(window->whole());
        space.merge();
        RangeSet familyPart;
        complement.forEachRange([&](const Range& range) {
          if (range.first.family == window->family) {
            familyPart.add(range);
          }
        });
        familyPart.merge();
        if (!present) {
          EXPECT_EQ(familyPart.size(), 0U) << "a complement of a family the list lacks";
          continue;
        }
        EXPECT_EQ(texts(rangesOf(ipconv::common(familyPart, space))),
                  texts(rangesOf(ipconv::complementWithin(set, window->whole()))));
        // Beyond the window, which lies at one end: everything else.
        const int width = window->family == Family::kIpv4 ? 32 : 128;
        const Uint128 last = ipconv::hostMask(width, 0);
        const Range beyond = window->base == 0
                                 ? Range{window->at(kWindowSize), {window->family, last}}
                                 : Range{{window->family, 0}, {window->family, window->base - 1}};
        EXPECT_EQ(texts(rangesOf(ipconv::exclude(familyPart, space))),
                  std::vector<std::string>{text(beyond)});
      }
    }
  }
}

// ---- Identities, over random lists anywhere in both spaces.

std::vector<Range> randomWideList(std::mt19937_64& random) {
  std::vector<Range> list;
  const std::size_t entries = random() % 10;
  for (std::size_t i = 0; i < entries; ++i) {
    const Family family = random() % 2 == 0 ? Family::kIpv4 : Family::kIpv6;
    const Uint128 all = ipconv::hostMask(family == Family::kIpv4 ? 32 : 128, 0);
    Uint128 first = random128(random) & all;
    const auto spanBits = static_cast<unsigned>(random() % (family == Family::kIpv4 ? 33 : 129));
    const Uint128 span = spanBits == 0 ? 0 : random128(random) >> (128U - spanBits);
    Uint128 last = span > all - first ? all : first + span;
    switch (random() % 4) {
      case 0:
        first = 0;  // pinned to the start
        break;
      case 1:
        last = all;  // pinned to the end
        break;
      default:
        break;
    }
    list.push_back({{family, first}, {family, last}});
  }
  return list;
}

TEST(SetOperations, IdentitiesHoldOverRandomLists) {
  std::mt19937_64 random(99);
  const Range whole4{ipconv::Ipv4{0}, ipconv::Ipv4{0xFFFFFFFFU}};
  const Range whole6{ipconv::Ipv6{0}, ipconv::Ipv6{ipconv::kUint128Max}};
  for (int round = 0; round < 3000; ++round) {
    const std::vector<Range> listA = randomWideList(random);
    const std::vector<Range> listB = randomWideList(random);
    SCOPED_TRACE("A: " + testing::PrintToString(texts(listA)));
    SCOPED_TRACE("B: " + testing::PrintToString(texts(listB)));
    const RangeSet a = RangeSet::ofRanges(listA);
    const RangeSet b = RangeSet::ofRanges(listB);
    const auto same = [](const RangeSet& x, const RangeSet& y) {
      return texts(rangesOf(x)) == texts(rangesOf(y));
    };

    EXPECT_TRUE(same(ipconv::unionOf(ipconv::exclude(a, b), ipconv::common(a, b)), a))
        << "A is (A except B) and (A common B)";
    EXPECT_EQ(ipconv::common(ipconv::exclude(a, b), b).size(), 0U) << "A except B meets B";
    EXPECT_TRUE(same(ipconv::common(a, b), ipconv::common(b, a)));
    EXPECT_TRUE(same(ipconv::unionOf(a, b), RangeSet::ofRanges([&] {
                       std::vector<Range> both = listA;
                       both.insert(both.end(), listB.begin(), listB.end());
                       return both;
                     }())))
        << "the union is the merge of both lists";

    const RangeSet within =
        ipconv::unionOf(ipconv::complementWithin(a, whole4), ipconv::complementWithin(a, whole6));
    EXPECT_TRUE(same(ipconv::unionOf(ipconv::complementWithin(within, whole4),
                                     ipconv::complementWithin(within, whole6)),
                     a))
        << "the complement of the complement";
    EXPECT_TRUE(same(ipconv::complementOf(ipconv::complementOf(a)), a) || [&] {
      // A family whose whole space the list holds has an empty complement,
      // and so none at all the second time.
      const ipconv::FamilyCounts counts = ipconv::countOf(a);
      return counts.ipv4 == AddressCount{Uint128{1} << 32U} ||
             counts.ipv6 == AddressCount::power(128);
    }());

    const ipconv::Difference self = ipconv::differenceOf(a, a);
    EXPECT_TRUE(self.equal());
    EXPECT_TRUE(self.pieces.empty());
    const ipconv::Difference difference = ipconv::differenceOf(a, b);
    std::vector<Range> left;
    std::vector<Range> right;
    for (const ipconv::DiffPiece& piece : difference.pieces) {
      (piece.side == Side::kLeft ? left : right).push_back(piece.range);
    }
    EXPECT_EQ(texts(left), texts(rangesOf(ipconv::exclude(a, b))));
    EXPECT_EQ(texts(right), texts(rangesOf(ipconv::exclude(b, a))));
    EXPECT_EQ(difference.equal(), same(a, b));

    const ipconv::FamilyCounts ca = ipconv::countOf(a);
    const ipconv::FamilyCounts cu = ipconv::countOf(ipconv::unionOf(a, b));
    const ipconv::FamilyCounts cx = ipconv::countOf(ipconv::exclude(b, a));
    EXPECT_TRUE(ca.ipv4 + cx.ipv4 == cu.ipv4 && ca.ipv6 + cx.ipv6 == cu.ipv6)
        << "|A| + |B except A| is |A or B|";
  }
}

// ---- Counts.

TEST(Count, TheWholeSpacesExactly) {
  const auto countsOf = [](std::initializer_list<const char*> values) {
    std::vector<Range> ranges;
    for (const char* value : values) {
      ranges.push_back(ipconv::readAddressRange(value).value());
    }
    const ipconv::FamilyCounts counts = ipconv::countOf(RangeSet::ofRanges(ranges));
    return countText(counts.ipv4) + " " + countText(counts.ipv6);
  };
  EXPECT_EQ(countsOf({"0.0.0.0/0"}), "4294967296 0");
  EXPECT_EQ(countsOf({"::/0"}), "0 340282366920938463463374607431768211456");
  EXPECT_EQ(countsOf({"::/1", "8000::/1", "0.0.0.0/1", "128.0.0.0/1", "10.0.0.0/8"}),
            "4294967296 340282366920938463463374607431768211456");
  EXPECT_EQ(countsOf({"::1-ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "10.0.0.0/24", "10.0.0.7"}),
            "256 340282366920938463463374607431768211455");
  EXPECT_EQ(countsOf({"2001:db8::/64", "2001:db8::/65", "2001:db8:0:1::/64"}),
            "0 36893488147419103232");
}

// Where the decimal writer crosses its chunks of 19 digits and its words.
TEST(Count, DecimalTexts) {
  struct Row {
    AddressCount count;
    const char* text;
  };
  const std::vector<Row> rows = {
      {AddressCount{}, "0"},
      {AddressCount{1}, "1"},
      {AddressCount{Uint128{10'000'000'000'000'000'000ULL} - 1}, "9999999999999999999"},
      {AddressCount{Uint128{10'000'000'000'000'000'000ULL}}, "10000000000000000000"},
      {AddressCount::power(64), "18446744073709551616"},
      {AddressCount{ipconv::kUint128Max}, "340282366920938463463374607431768211455"},
      {AddressCount::power(128), "340282366920938463463374607431768211456"},
      {AddressCount::power(129) + AddressCount{7}, "680564733841876926926749214863536422919"},
      {AddressCount{ipconv::kUint128Max, ~std::uint64_t{0}},
       "6277101735386680763835789423207666416102355444464034512895"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(countText(row.count), row.text);
  }
  EXPECT_TRUE(AddressCount::power(128) - AddressCount{1} == AddressCount{ipconv::kUint128Max});
}

// ---- Overlaps.

using Pair = std::tuple<std::size_t, std::size_t, Overlap>;

// Every pair checked address by address over a small window.
std::vector<Pair> bruteOverlaps(const std::vector<ListEntry>& entries) {
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const Range& x = entries[i].range;
      const Range& y = entries[j].range;
      if (x.first.family != y.first.family) {
        continue;
      }
      bool shared = false;
      bool onlyX = false;
      bool onlyY = false;
      const Uint128 low = std::min(x.first.bits, y.first.bits);
      const Uint128 high = std::max(x.last.bits, y.last.bits);
      for (Uint128 bits = low;; ++bits) {
        const bool inX = x.first.bits <= bits && bits <= x.last.bits;
        const bool inY = y.first.bits <= bits && bits <= y.last.bits;
        shared = shared || (inX && inY);
        onlyX = onlyX || (inX && !inY);
        onlyY = onlyY || (inY && !inX);
        if (bits == high) {
          break;
        }
      }
      if (!shared) {
        continue;
      }
      // By which of the two has addresses of its own: [first][second].
      constexpr Overlap kBy[2][2] = {{Overlap::kEqual, Overlap::kHeldBy},
                                     {Overlap::kHolds, Overlap::kPartial}};
      const Overlap overlap = kBy[onlyX ? 1 : 0][onlyY ? 1 : 0];
      pairs.emplace_back(entries[i].index, entries[j].index, overlap);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

TEST(Overlaps, EveryPairThatSharesAnAddressAsTheBruteForceFindsIt) {
  std::mt19937_64 random(4);
  for (const Windows& windows : windowPairs()) {
    for (int round = 0; round < 2000; ++round) {
      // Small ranges in a corner of the window, so that many overlap, and
      // equal entries written twice.
      std::vector<ListEntry> entries;
      const std::size_t count = random() % 16;
      for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && random() % 8 == 0) {
          entries.push_back({entries[random() % i].range, i + 1});
          continue;
        }
        const Window& window = random() % 3 == 0 ? windows.v6 : windows.v4;
        const std::size_t corner = windows.v4.base == 0 ? 0 : kWindowSize - 64;
        const std::size_t first = corner + random() % 64;
        const std::size_t last = std::min(corner + 63, first + random() % 24);
        entries.push_back({{window.at(first), window.at(last)}, i + 1});
      }
      std::vector<std::string> written;
      written.reserve(entries.size());
      for (const ListEntry& entry : entries) {
        written.push_back(text(entry.range));
      }
      SCOPED_TRACE(testing::PrintToString(written));
      std::vector<Pair> found;
      ipconv::forEachOverlap(entries,
                             [&found](const ListEntry& a, const ListEntry& b, Overlap overlap) {
                               EXPECT_LT(a.index, b.index) << "the lower index first";
                               found.emplace_back(a.index, b.index, overlap);
                             });
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, bruteOverlaps(entries));
    }
  }
}

TEST(Overlaps, NamedCases) {
  const auto overlaps = [](std::initializer_list<const char*> values) {
    std::vector<ListEntry> entries;
    std::size_t index = 0;
    for (const char* value : values) {
      entries.push_back({ipconv::readAddressRange(value).value(), ++index});
    }
    std::vector<Pair> found;
    ipconv::forEachOverlap(entries, [&found](const ListEntry& a, const ListEntry& b, Overlap o) {
      found.emplace_back(a.index, b.index, o);
    });
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(overlaps({"10.0.0.0/8", "10.1.0.0/16", "11.0.0.0/8"}),
            (std::vector<Pair>{{1, 2, Overlap::kHolds}}));
  EXPECT_EQ(overlaps({"10.1.0.0/16", "10.0.0.0/8"}), (std::vector<Pair>{{1, 2, Overlap::kHeldBy}}));
  EXPECT_EQ(overlaps({"10.0.0.0-10.0.0.9", "10.0.0.9-10.0.0.20", "10.0.0.21"}),
            (std::vector<Pair>{{1, 2, Overlap::kPartial}}));
  EXPECT_EQ(overlaps({"::/0", "0.0.0.0/0", "::", "0.0.0.0"}),
            (std::vector<Pair>{{1, 3, Overlap::kHolds}, {2, 4, Overlap::kHolds}}))
      << "the families never overlap";
  EXPECT_EQ(overlaps({"255.255.255.255", "255.255.255.255/32", "0.0.0.0-255.255.255.255"}),
            (std::vector<Pair>{
                {1, 2, Overlap::kEqual}, {1, 3, Overlap::kHeldBy}, {2, 3, Overlap::kHeldBy}}));
}

// A list of one prefix written many times has every pair overlapping: the
// pairs are the output, and all of them come.
TEST(Overlaps, AllPairsOfEqualEntries) {
  std::vector<ListEntry> entries;
  for (std::size_t i = 0; i < 300; ++i) {
    entries.push_back({ipconv::readAddressRange("2001:db8::/32").value(), 300 - i});
  }
  std::size_t pairs = 0;
  ipconv::forEachOverlap(entries, [&pairs](const ListEntry& a, const ListEntry& b, Overlap o) {
    EXPECT_LT(a.index, b.index);
    EXPECT_EQ(o, Overlap::kEqual);
    ++pairs;
  });
  EXPECT_EQ(pairs, 300U * 299U / 2U);
}

// A callback that answers false ends the walk: those who keep only the
// first pairs get exactly the first pairs of the whole walk, and no more.
TEST(Overlaps, ACallbackEndsTheWalk) {
  std::vector<ListEntry> entries;
  for (const char* value : {"10.0.0.0/8", "10.0.0.0/16", "10.0.0.0/24", "10.0.0.7", "::/0",
                            "2001:db8::/32", "2001:db8::/48", "10.0.0.0/8"}) {
    entries.push_back({ipconv::readAddressRange(value).value(), entries.size() + 1});
  }
  std::vector<Pair> all;
  ipconv::forEachOverlap(entries, [&all](const ListEntry& a, const ListEntry& b, Overlap o) {
    all.emplace_back(a.index, b.index, o);
  });
  ASSERT_EQ(all.size(), 13U);
  for (std::size_t wanted = 0; wanted <= all.size() + 1; ++wanted) {
    std::vector<Pair> kept;
    ipconv::forEachOverlap(entries, [&](const ListEntry& a, const ListEntry& b, Overlap o) {
      kept.emplace_back(a.index, b.index, o);
      return kept.size() < wanted;
    });
    const std::size_t expected = std::clamp<std::size_t>(wanted, 1, all.size());
    EXPECT_EQ(kept, std::vector<Pair>(all.begin(), all.begin() + static_cast<long>(expected)))
        << wanted;
  }
}

}  // namespace
