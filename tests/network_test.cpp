// Networks: the fewest prefixes of a range and the aggregation of many
// ranges, against a brute force that knows nothing of the product's
// arithmetic (a bitmap of a small window, cut greedily into aligned
// blocks, largest first); the network fields that show prints at the
// edges of both families; the readings' refusals with their positions;
// netmasks both ways.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/messages.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/uint128.h"
#include "address/write_text.h"
#include "convert/conversions.h"
#include "gtest/gtest.h"
#include "refusal_table.h"
#include "sets/range_sets.h"
#include "show/show_fields.h"

namespace {

using ipconv::Address;
using ipconv::Family;
using ipconv::Prefix;
using ipconv::Range;
using ipconv::Uint128;

std::string text(const Prefix& prefix) { return ipconv::textOf(ipconv::appendPrefix, prefix); }
std::string text(const Range& range) { return ipconv::textOf(ipconv::appendRange, range); }

std::vector<std::string> texts(const std::vector<Prefix>& prefixes) {
  std::vector<std::string> out;
  out.reserve(prefixes.size());
  for (const Prefix& prefix : prefixes) {
    out.push_back(text(prefix));
  }
  return out;
}

std::vector<Prefix> prefixesOf(const Range& range) {
  std::vector<Prefix> prefixes;
  ipconv::forEachPrefixOf(range, [&prefixes](const Prefix& prefix) { prefixes.push_back(prefix); });
  return prefixes;
}

// ---- The brute force: a window of 2^bits addresses that starts at an
// address `base` (a multiple of the window's size), the set as one flag
// per address.

struct Window {
  Family family;
  Uint128 base;
  int bits;

  [[nodiscard]] std::size_t size() const { return std::size_t{1} << static_cast<unsigned>(bits); }
  [[nodiscard]] int width() const { return family == Family::kIpv4 ? 32 : 128; }
  [[nodiscard]] Address at(std::size_t offset) const { return {family, base + offset}; }
};

// The set's addresses cut into aligned blocks: for each block size from
// the window's own down to one address, every aligned block that lies in
// the set and not yet in a block taken before is taken. These are the
// largest aligned blocks inside the set; no fewer prefixes cover it. In
// order of address.
std::vector<Prefix> greedyBlocks(const Window& window, const std::vector<bool>& set) {
  std::vector<bool> taken(set.size(), false);
  std::vector<std::pair<std::size_t, int>> blocks;  // offset, host bits
  for (int hostBits = window.bits; hostBits >= 0; --hostBits) {
    const std::size_t size = std::size_t{1} << static_cast<unsigned>(hostBits);
    for (std::size_t start = 0; start < set.size(); start += size) {
      bool whole = true;
      for (std::size_t i = start; i < start + size && whole; ++i) {
        whole = set[i] && !taken[i];
      }
      if (whole) {
        std::fill(taken.begin() + static_cast<std::ptrdiff_t>(start),
                  taken.begin() + static_cast<std::ptrdiff_t>(start + size), true);
        blocks.emplace_back(start, hostBits);
      }
    }
  }
  std::sort(blocks.begin(), blocks.end());
  std::vector<Prefix> prefixes;
  prefixes.reserve(blocks.size());
  for (const auto& [offset, hostBits] : blocks) {
    prefixes.push_back(Prefix{window.at(offset), window.width() - hostBits});
  }
  return prefixes;
}

// Windows at both ends of each family's space, where one more than the
// last address does not exist, and one inside it.
std::vector<Window> edgeWindows(int bits) {
  const Uint128 size = Uint128{1} << static_cast<unsigned>(bits);
  return {
      {Family::kIpv4, 0, bits},
      {Family::kIpv4, Uint128{0xC0000200U} & ~(size - 1), bits},
      {Family::kIpv4, Uint128{0xFFFFFFFFU} - (size - 1), bits},
      {Family::kIpv6, 0, bits},
      {Family::kIpv6, Uint128{0x20010DB8U} << 96U, bits},
      {Family::kIpv6, ipconv::kUint128Max - (size - 1), bits},
  };
}

// Every range inside a window of 256 addresses, 32,896 of them, in each
// of the windows: the product's prefixes are exactly the brute force's.
TEST(RangeToPrefixes, EveryRangeInA256WindowMatchesTheBruteForce) {
  for (const Window& window : edgeWindows(8)) {
    SCOPED_TRACE(text(Prefix{window.at(0), window.width() - window.bits}));
    std::size_t ranges = 0;
    for (std::size_t first = 0; first < window.size(); ++first) {
      for (std::size_t last = first; last < window.size(); ++last) {
        std::vector<bool> set(window.size(), false);
        std::fill(set.begin() + static_cast<std::ptrdiff_t>(first),
                  set.begin() + static_cast<std::ptrdiff_t>(last + 1), true);
        const Range range{window.at(first), window.at(last)};
        const std::vector<Prefix> got = prefixesOf(range);
        const std::vector<Prefix> expected = greedyBlocks(window, set);
        ASSERT_EQ(texts(got), texts(expected)) << text(range);
        ++ranges;
      }
    }
    EXPECT_EQ(ranges, 32896U);
  }
}

// cppcheck-suppress constParameter ; drawing a number changes the engine
Uint128 random128(std::mt19937_64& random) { return (Uint128{random()} << 64U) | random(); }

// A random value of a random number of bits, so that small and large
// spans both come up.
Uint128 randomSpan(std::mt19937_64& random, int width) {
  const auto bits = static_cast<unsigned>(random() % static_cast<unsigned>(width + 1));
  return bits == 0 ? 0 : random128(random) >> (128U - bits);
}

// Over random ranges of every size in both families: the prefixes follow
// each other without a gap from the range's first address to its last,
// and each is maximal, its parent block (one bit shorter) reaching past
// the range. Maximal aligned blocks that tile the range are the fewest.
TEST(RangeToPrefixes, RandomRangesAreTiledByMaximalBlocks) {
  std::mt19937_64 random(19);
  for (int round = 0; round < 20000; ++round) {
    const Family family = round % 2 == 0 ? Family::kIpv4 : Family::kIpv6;
    const int width = family == Family::kIpv4 ? 32 : 128;
    const Uint128 all = ipconv::hostMask(width, 0);
    const Uint128 first = random128(random) & all;
    const Uint128 span = randomSpan(random, width);
    const Uint128 last = span > all - first ? all : first + span;
    const Range range{{family, first}, {family, last}};
    SCOPED_TRACE(text(range));
    const std::vector<Prefix> prefixes = prefixesOf(range);
    ASSERT_FALSE(prefixes.empty());
    EXPECT_LE(prefixes.size(), static_cast<std::size_t>(2 * width));
    Uint128 next = first;
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
      const Prefix& prefix = prefixes[i];
      SCOPED_TRACE(text(prefix));
      ASSERT_EQ(prefix.address.family, family);
      ASSERT_TRUE(prefix.address.bits == next) << "a gap or an overlap";
      ASSERT_TRUE(prefix.network() == prefix.address) << "host bits set";
      ASSERT_TRUE(prefix.last().bits <= last) << "past the range";
      if (prefix.length > 0) {
        const Prefix parent{prefix.address, prefix.length - 1};
        EXPECT_TRUE(parent.network().bits < first || parent.last().bits > last)
            << "its parent block lies inside the range too";
      }
      if (i + 1 < prefixes.size()) {
        next = prefix.last().bits + 1;
      } else {
        EXPECT_TRUE(prefix.last().bits == last) << "short of the range's end";
      }
    }
  }
}

// The conversions' texts, where the arithmetic meets its ends.
TEST(RangeToPrefixes, TheConversionsAtTheEdges) {
  const auto convert = [](std::string_view name, std::string_view value) {
    std::string out;
    const auto refusal = ipconv::findConversion(name)->standard(value, out);
    return refusal ? "refused: " + std::string(refusal->message) : out;
  };
  struct Row {
    const char* name;
    const char* value;
    const char* expected;
    const char* note;
  };
  const std::vector<Row> rows = {
      {"range-to-cidr", "10.0.0.1-10.0.0.6", "10.0.0.1/32 10.0.0.2/31 10.0.0.4/31 10.0.0.6/32",
       "both ends unaligned"},
      {"range-to-cidr", "0.0.0.0-255.255.255.255", "0.0.0.0/0", "the whole IPv4 space"},
      {"range-to-cidr", "::-ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::/0",
       "the whole IPv6 space, 2^128 addresses"},
      {"range-to-cidr", "0.0.0.1-255.255.255.255",
       "0.0.0.1/32 0.0.0.2/31 0.0.0.4/30 0.0.0.8/29 0.0.0.16/28 0.0.0.32/27 0.0.0.64/26 "
       "0.0.0.128/25 0.0.1.0/24 0.0.2.0/23 0.0.4.0/22 0.0.8.0/21 0.0.16.0/20 0.0.32.0/19 "
       "0.0.64.0/18 0.0.128.0/17 0.1.0.0/16 0.2.0.0/15 0.4.0.0/14 0.8.0.0/13 0.16.0.0/12 "
       "0.32.0.0/11 0.64.0.0/10 0.128.0.0/9 1.0.0.0/8 2.0.0.0/7 4.0.0.0/6 8.0.0.0/5 16.0.0.0/4 "
       "32.0.0.0/3 64.0.0.0/2 128.0.0.0/1",
       "all but the first address: one block of each size"},
      {"range-to-cidr", "255.255.255.255-255.255.255.255", "255.255.255.255/32",
       "the last address alone"},
      {"range-to-cidr",
       "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe-ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
       "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe/127", "the last two IPv6 addresses"},
      {"range-to-cidr", "::ffff:10.0.0.0-::ffff:10.0.0.255", "::ffff:10.0.0.0/120",
       "mapped addresses written as RFC 5952 says"},
      {"range-to-cidr", "2001:DB8::-2001:db8::1:0", "2001:db8::/112 2001:db8::1:0/128",
       "either letter case in, lower case out"},
      {"range-to-cidr", "10.0.0.9-10.0.0.1", "refused: the last address is below the first",
       "backwards"},
      {"cidr-to-range", "192.168.1.77/24", "192.168.1.0-192.168.1.255", "host bits ignored"},
      {"cidr-to-range", "0.0.0.0/0", "0.0.0.0-255.255.255.255", "the whole IPv4 space"},
      {"cidr-to-range", "::1/0", "::-ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
       "the whole IPv6 space, from a host"},
      {"cidr-to-range", "2001:db8::/128", "2001:db8::-2001:db8::", "one IPv6 address"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + row.value + " (" + row.note + ")");
    EXPECT_EQ(convert(row.name, row.value), row.expected);
  }
}

// ---- Aggregation.

struct Aggregated {
  std::vector<Prefix> prefixes;
  std::size_t entries = 0;  // what the set held before merging
};

Aggregated aggregate(const std::vector<Range>& ranges) {
  ipconv::RangeSet set;
  for (const Range& range : ranges) {
    set.add(range);
  }
  Aggregated out;
  out.entries = set.size();
  set.merge();
  set.forEachPrefix([&out](const Prefix& prefix) { out.prefixes.push_back(prefix); });
  return out;
}

// A random address, prefix or range inside the window, and the same in
// the window's flags. Prefixes are any size up to the window's; ranges
// are mostly short, so that neighbours touch now and then.
Range randomEntry(std::mt19937_64& random, const Window& window, std::vector<bool>& set) {
  const std::size_t size = window.size();
  std::size_t first = random() % size;
  std::size_t last = first;
  switch (random() % 3) {
    case 0:
      break;
    case 1: {
      const auto hostBits =
          static_cast<unsigned>(random() % static_cast<unsigned>(window.bits + 1));
      first &= ~((std::size_t{1} << hostBits) - 1);
      last = first + (std::size_t{1} << hostBits) - 1;
      break;
    }
    default:
      last = std::min(size - 1, first + random() % (random() % 2 == 0 ? 64 : size));
      break;
  }
  std::fill(set.begin() + static_cast<std::ptrdiff_t>(first),
            set.begin() + static_cast<std::ptrdiff_t>(last + 1), true);
  return Range{window.at(first), window.at(last)};
}

// The properties that make the output right, checked one by one against
// the window's flags: sorted without overlap, no two neighbours that one
// prefix could replace, every address of the set covered and no other.
void expectExactMinimalCover(const Window& window, const std::vector<bool>& set,
                             const std::vector<Prefix>& prefixes) {
  std::vector<bool> covered(set.size(), false);
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    const Prefix& prefix = prefixes[i];
    SCOPED_TRACE(text(prefix));
    ASSERT_EQ(prefix.address.family, window.family);
    ASSERT_TRUE(prefix.network() == prefix.address) << "host bits set";
    ASSERT_TRUE(prefix.address.bits >= window.base &&
                prefix.last().bits - window.base < window.size())
        << "outside the window";
    if (i > 0) {
      const Prefix& before = prefixes[i - 1];
      ASSERT_TRUE(before.last().bits < prefix.address.bits) << "after " << text(before);
      const bool siblings = before.length == prefix.length && prefix.length > 0 &&
                            before.last().bits + 1 == prefix.address.bits &&
                            Prefix{before.address, before.length - 1}.network() == before.address;
      EXPECT_FALSE(siblings) << "could merge with " << text(before);
    }
    const auto first = static_cast<std::size_t>(prefix.address.bits - window.base);
    const auto last = static_cast<std::size_t>(prefix.last().bits - window.base);
    for (std::size_t at = first; at <= last; ++at) {
      covered[at] = true;
    }
  }
  for (std::size_t at = 0; at < set.size(); ++at) {
    ASSERT_EQ(covered[at], set[at]) << ipconv::textOf(ipconv::appendAddress, window.at(at));
  }
}

// Random sets in windows of 65,536 addresses, at both ends of each space
// and inside it: the output is an exact cover with no mergeable
// neighbours, and the brute force's blocks exactly.
TEST(Aggregate, RandomSetsInAWindowAreCoveredExactlyAndMinimally) {
  std::mt19937_64 random(2026);
  for (const Window& window : edgeWindows(16)) {
    SCOPED_TRACE(text(Prefix{window.at(0), window.width() - window.bits}));
    for (int round = 0; round < 60; ++round) {
      std::vector<bool> set(window.size(), false);
      std::vector<Range> ranges;
      const auto count = static_cast<std::size_t>(1 + random() % (round % 3 == 0 ? 400 : 40));
      for (std::size_t i = 0; i < count; ++i) {
        ranges.push_back(randomEntry(random, window, set));
      }
      const Aggregated out = aggregate(ranges);
      EXPECT_EQ(out.entries, ranges.size()) << "one entry per range, whatever its size";
      expectExactMinimalCover(window, set, out.prefixes);
      EXPECT_EQ(texts(out.prefixes), texts(greedyBlocks(window, set)));
    }
  }
}

// Both families at once, in any order of input: IPv4 first, each family
// as it would be alone.
TEST(Aggregate, MixedFamiliesComeOutIpv4First) {
  std::mt19937_64 random(4);
  const Window v4{Family::kIpv4, 0x0A140000U, 12};
  const Window v6{Family::kIpv6, Uint128{0x20010DB8U} << 96U, 12};
  for (int round = 0; round < 100; ++round) {
    std::vector<bool> set4(v4.size(), false);
    std::vector<bool> set6(v6.size(), false);
    std::vector<Range> ranges;
    ranges.reserve(30);
    for (int i = 0; i < 30; ++i) {
      ranges.push_back(random() % 2 == 0 ? randomEntry(random, v4, set4)
                                         : randomEntry(random, v6, set6));
    }
    std::vector<Prefix> expected = greedyBlocks(v4, set4);
    const std::vector<Prefix> expected6 = greedyBlocks(v6, set6);
    expected.insert(expected.end(), expected6.begin(), expected6.end());
    EXPECT_EQ(texts(aggregate(ranges).prefixes), texts(expected));
  }
}

// Entries of any size are one entry each, and join across the whole space.
TEST(Aggregate, HugeEntriesAreOneEntryEach) {
  const auto read = [](std::string_view value) { return ipconv::readAddressRange(value).value(); };
  struct Row {
    std::vector<const char*> values;
    std::vector<std::string> expected;
    const char* note;
  };
  const std::vector<Row> rows = {
      {{"::/0", "2001:db8::1", "0.0.0.0/0"}, {"0.0.0.0/0", "::/0"}, "the whole of both spaces"},
      {{"::-7fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "8000::/1"},
       {"::/0"},
       "two halves that touch"},
      {{"255.255.255.255", "255.255.255.254"},
       {"255.255.255.254/31"},
       "the last addresses, where one more does not exist"},
      {{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::"},
       {"::/128", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128"},
       "the first and the last address do not touch"},
      {{"10.0.0.0/8", "10.1.2.3/16", "10.255.255.255"}, {"10.0.0.0/8"}, "inside one another"},
      {{"10.0.0.2", "10.0.0.2", "10.0.0.3"}, {"10.0.0.2/31"}, "twice the same"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    std::vector<Range> ranges;
    for (const char* value : row.values) {
      ranges.push_back(read(value));
    }
    const Aggregated out = aggregate(ranges);
    EXPECT_EQ(out.entries, ranges.size());
    EXPECT_EQ(texts(out.prefixes), row.expected);
  }
}

// ---- show: the network's fields at the edges. Each row gives the JSON
// members after the address's own, in order, as key=value.

bool isNeighbour(std::string_view key) {
  return key == "previous" || key == "next" || key == "parent";
}

std::string networkMembers(std::string_view input) {
  const auto fields = ipconv::showFields(input);
  if (!fields) {
    return "refused: " + std::string(fields.refusal().message);
  }
  std::string out;
  bool network = false;
  for (const ipconv::ShowField& field : fields.value()) {
    if (field.key == "ptr") {
      break;  // what the prefix is comes after its network
    }
    network = network || field.key == "network";
    if (isNeighbour(field.key)) {
      continue;  // a table of their own, below
    }
    if (network && !field.key.empty()) {
      out += (out.empty() ? "" : " ") + std::string(field.key) + "=" + field.text;
    }
  }
  return out;
}

TEST(ShowNetwork, FieldsAtTheEdgesOfEachFamily) {
  struct Row {
    const char* input;
    const char* expected;
    const char* note;
  };
  const std::vector<Row> rows = {
      {"192.168.1.77/24",
       "network=192.168.1.0/24 prefix_length=24 netmask=255.255.255.0 wildcard=0.0.0.255 "
       "broadcast=192.168.1.255 first=192.168.1.0 last=192.168.1.255 host_min=192.168.1.1 "
       "host_max=192.168.1.254 addresses=256 hosts=254",
       "host bits set: the network clears them"},
      {"10.1.2.3/0",
       "network=0.0.0.0/0 prefix_length=0 netmask=0.0.0.0 wildcard=255.255.255.255 "
       "broadcast=255.255.255.255 first=0.0.0.0 last=255.255.255.255 host_min=0.0.0.1 "
       "host_max=255.255.255.254 addresses=4294967296 hosts=4294967294",
       "/0: the count is 2^32, one more than 32 bits hold"},
      {"200.0.0.0/1",
       "network=128.0.0.0/1 prefix_length=1 netmask=128.0.0.0 wildcard=127.255.255.255 "
       "broadcast=255.255.255.255 first=128.0.0.0 last=255.255.255.255 host_min=128.0.0.1 "
       "host_max=255.255.255.254 addresses=2147483648 hosts=2147483646",
       "/1: the upper half"},
      {"10.0.0.5/30",
       "network=10.0.0.4/30 prefix_length=30 netmask=255.255.255.252 wildcard=0.0.0.3 "
       "broadcast=10.0.0.7 first=10.0.0.4 last=10.0.0.7 host_min=10.0.0.5 host_max=10.0.0.6 "
       "addresses=4 hosts=2",
       "/30: the last length with a broadcast address"},
      {"10.0.0.5/31",
       "network=10.0.0.4/31 prefix_length=31 netmask=255.255.255.254 wildcard=0.0.0.1 "
       "first=10.0.0.4 last=10.0.0.5 host_min=10.0.0.4 host_max=10.0.0.5 addresses=2 hosts=2",
       "/31: no broadcast, both addresses hosts (RFC 3021)"},
      {"10.0.0.5/32",
       "network=10.0.0.5/32 prefix_length=32 netmask=255.255.255.255 wildcard=0.0.0.0 "
       "first=10.0.0.5 last=10.0.0.5 host_min=10.0.0.5 host_max=10.0.0.5 addresses=1 hosts=1",
       "/32: its one address"},
      {"2001:db8::1/0",
       "network=::/0 prefix_length=0 first=:: last=ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
       "addresses=340282366920938463463374607431768211456 "
       "hosts=340282366920938463463374607431768211456",
       "IPv6 /0: 2^128, one more than any 128-bit value"},
      {"ffff::/1",
       "network=8000::/1 prefix_length=1 first=8000:: last=ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
       "addresses=170141183460469231731687303715884105728 "
       "hosts=170141183460469231731687303715884105728",
       "IPv6 /1: 2^127"},
      {"2001:db8::1/64",
       "network=2001:db8::/64 prefix_length=64 first=2001:db8:: last=2001:db8::ffff:ffff:ffff:ffff "
       "addresses=18446744073709551616 hosts=18446744073709551616",
       "IPv6 /64: every address is a host; no netmask, no broadcast"},
      {"::ffff:10.0.0.1/127",
       "network=::ffff:10.0.0.0/127 prefix_length=127 first=::ffff:10.0.0.0 last=::ffff:10.0.0.1 "
       "addresses=2 hosts=2",
       "IPv6 /127, written as RFC 5952 writes a mapped address"},
      {"::1/128", "network=::1/128 prefix_length=128 first=::1 last=::1 addresses=1 hosts=1",
       "IPv6 /128"},
      {"10.0.0.5", "", "an address without a length has no network"},
      {"10.0.0.5/33", "refused: prefix length above 32", "too long for IPv4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " (" + row.note + ")");
    EXPECT_EQ(networkMembers(row.input), row.expected);
  }
}

// The prefixes beside and above: none past either end of a space, no
// parent of a /0, host bits of the input cleared first.
TEST(ShowNetwork, NeighboursStopAtTheEndsOfEachSpace) {
  struct Row {
    const char* input;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"192.168.1.77/24", "previous=192.168.0.0/24 next=192.168.2.0/24 parent=192.168.0.0/23"},
      {"0.0.0.0/8", "next=1.0.0.0/8 parent=0.0.0.0/7"},
      {"255.0.0.0/8", "previous=254.0.0.0/8 parent=254.0.0.0/7"},
      {"0.0.0.0/0", ""},
      {"200.0.0.0/1", "previous=0.0.0.0/1 parent=0.0.0.0/0"},
      {"0.0.0.0/32", "next=0.0.0.1/32 parent=0.0.0.0/31"},
      {"255.255.255.255/32", "previous=255.255.255.254/32 parent=255.255.255.254/31"},
      {"10.0.0.5/31", "previous=10.0.0.2/31 next=10.0.0.6/31 parent=10.0.0.4/30"},
      {"::/0", ""},
      {"::/128", "next=::1/128 parent=::/127"},
      {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128",
       "previous=ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe/128 "
       "parent=ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe/127"},
      {"2001:db8:0:1::9/64", "previous=2001:db8::/64 next=2001:db8:0:2::/64 parent=2001:db8::/63"},
      {"8000::/1", "previous=::/1 parent=::/0"},
      {"10.0.0.5", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const auto fields = ipconv::showFields(row.input);
    ASSERT_TRUE(fields);
    std::string members;
    for (const ipconv::ShowField& field : fields.value()) {
      if (isNeighbour(field.key)) {
        members += (members.empty() ? "" : " ") + std::string(field.key) + "=" + field.text;
      }
    }
    EXPECT_EQ(members, row.expected);
  }
}

// The address's own forms for a prefix are those of the address as written
// (what it is, from "ptr" on, is the prefix's).
TEST(ShowNetwork, TheAddressKeepsItsHostBits) {
  const auto prefixFields = ipconv::showFields("192.168.1.77/24");
  const auto addressFields = ipconv::showFields("192.168.1.77");
  ASSERT_TRUE(prefixFields.ok() && addressFields.ok());
  std::vector<ipconv::ShowField> own = addressFields.value();
  while (!own.empty() && own.back().key != "6to4") {
    own.pop_back();
  }
  ASSERT_FALSE(own.empty());
  ASSERT_GT(prefixFields.value().size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(prefixFields.value()[i].key, own[i].key);
    EXPECT_EQ(prefixFields.value()[i].text, own[i].text);
  }
}

// ---- The readings' refusals: what and where, in the whole text.

using ipconv::test::expectRefusals;

namespace message = ipconv::message;

TEST(ReadPrefix, RefusalsSayWhatAndWhere) {
  expectRefusals(
      ipconv::readPrefix,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {"10.0.0.0", message::kNoSlash, 9, "an address without a length"},
          {"10.0.0", message::kTooFewBytes, 7, "no length, and the address's own fault first"},
          {"/24", message::kNoAddressBeforeSlash, 1, "a length alone"},
          {"10.0.0.0/", message::kNoLength, 10, "nothing after the '/'"},
          {"10.0.0.0/33", message::kLengthAbove32, 10, "too long for IPv4"},
          {"::/129", message::kLengthAbove128, 4, "too long for IPv6"},
          {"10.0.0.0/320", message::kLengthAbove32, 10, "not /32 with a digit dropped"},
          {"::/1280", message::kLengthAbove128, 4, "not /128 with a digit dropped"},
          {"::/99999999999999999999999", message::kLengthAbove128, 4, "no overflow"},
          {"::/99999999999999999999999x", message::kNotDecimalDigit, 27,
           "a bad character after many digits"},
          {"10.0.0.0/024", message::kLengthLeadingZero, 10, "a leading zero"},
          {"10.0.0.0/00", message::kLengthLeadingZero, 10, "zero written twice"},
          {"10.0.0.0/+8", message::kLengthSign, 10, "a plus sign"},
          {"10.0.0.0/-8", message::kLengthSign, 10, "a minus sign"},
          {"10.0.0.0/ 8", message::kNotDecimalDigit, 10, "a blank before the length"},
          {"10.0.0.0/8 ", message::kNotDecimalDigit, 11, "a blank after it"},
          {"10.0.0.0 /8", message::kUnexpected, 9, "a blank before the '/'"},
          {"10.0.0.0/0x8", message::kNotDecimalDigit, 11, "hexadecimal"},
          {"10.0.0.0/8/8", message::kNotDecimalDigit, 11, "a second '/'"},
          {"10.0.0.256/8", message::kByteAbove255[3], 8, "the address's own fault"},
          {"2001:db8::g/32", message::kExpectedGroup, 11, "the IPv6 address's own fault"},
          {"fe80::1%eth0/64", message::kZoneIndex, 8, "a zone: only show takes one"},
      });
  const Prefix kept = ipconv::readPrefix("192.168.1.77/24").value();
  EXPECT_EQ(text(kept), "192.168.1.77/24") << "host bits are kept";
  EXPECT_EQ(text(ipconv::readPrefix("0.0.0.0/0").value()), "0.0.0.0/0");
  EXPECT_EQ(text(ipconv::readPrefix("::FFFF:1.2.3.4/128").value()), "::ffff:1.2.3.4/128");
}

// Every length of either family, and the same length with a zero before
// it: "/00" is no /0, "::/0100" no /100, "/024" no /24.
TEST(ReadPrefix, EveryLengthWithALeadingZeroIsRefused) {
  for (const std::string address : {"10.0.0.0", "::"}) {
    const int width = address == "::" ? 128 : 32;
    for (int length = 0; length <= width; ++length) {
      const std::string plain = address + "/" + std::to_string(length);
      SCOPED_TRACE(plain);
      const auto read = ipconv::readPrefix(plain);
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(read.value().length, length);
      const auto padded = ipconv::readPrefix(address + "/0" + std::to_string(length));
      ASSERT_FALSE(padded.ok());
      EXPECT_EQ(padded.refusal().message, message::kLengthLeadingZero);
      EXPECT_EQ(padded.refusal().position, address.size() + 2);
    }
  }
}

TEST(ReadRange, RefusalsSayWhatAndWhere) {
  expectRefusals(
      ipconv::readRange,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {"10.0.0.1", message::kNoDash, 9, "one address"},
          {"10.0.0", message::kTooFewBytes, 7, "no '-', and the address's own fault first"},
          {"-10.0.0.1", message::kNoAddressBeforeDash, 1, "no first address"},
          {"10.0.0.1-", message::kNoAddressAfterDash, 10, "no last address"},
          {"10.0.0.1-10.0.0.256", message::kByteAbove255[3], 17, "the last address's fault"},
          {"10.0.0.1-10.0.0.2-10.0.0.3", message::kUnexpected, 18, "three addresses"},
          {"10.0.0.1 - 10.0.0.2", message::kUnexpected, 9, "blanks around the '-'"},
          {"10.0.0.1-::1", message::kLastOtherFamily, 10, "two families"},
          {"::1-10.0.0.1", message::kLastOtherFamily, 5, "two families, IPv6 first"},
          {"10.0.0.9-10.0.0.1", message::kLastBelowFirst, 10, "backwards"},
          {"::2-::1", message::kLastBelowFirst, 5, "backwards in IPv6"},
          {"::1-1::g", message::kExpectedGroup, 8, "the IPv6 address's own fault, in place"},
      });
  EXPECT_EQ(text(ipconv::readRange("10.0.0.1-10.0.0.1").value()), "10.0.0.1-10.0.0.1");
}

TEST(ReadAddressRange, TheFirstSeparatorDecides) {
  expectRefusals(ipconv::readAddressRange,
                 {
                     {"", message::kEmpty, 0, "nothing at all"},
                     {"10.0.0.0/8-10.0.0.1", message::kNotDecimalDigit, 11, "a prefix, then a '-'"},
                     {"10.0.0.0-10.0.0.1/8", message::kUnexpected, 18, "a range, then a '/'"},
                     {"10.0.0.0/33", message::kLengthAbove32, 10, "a prefix's fault"},
                     {"10.0.0.9-10.0.0.1", message::kLastBelowFirst, 10, "a range's fault"},
                     {"10.0.0", message::kTooFewBytes, 7, "an address's fault"},
                 });
  EXPECT_EQ(text(ipconv::readAddressRange("10.0.0.77/24").value()), "10.0.0.0-10.0.0.255");
  EXPECT_EQ(text(ipconv::readAddressRange("::1").value()), "::1-::1");
}

// ---- Netmasks.

// Every length to its mask and back, and every mask one bit away from a
// contiguous one: refused unless it is another contiguous mask, at the
// byte that holds the first set bit after a clear one.
TEST(Netmask, EveryLengthRoundTripsAndEveryNearMaskIsJudged) {
  const auto convert = [](std::string_view name, const std::string& value) {
    std::string out;
    const auto refusal = ipconv::findConversion(name)->standard(value, out);
    return refusal ? "refused at " + std::to_string(refusal->position) : out;
  };
  for (int length = 0; length <= 32; ++length) {
    const std::string mask = convert("prefix-to-netmask", std::to_string(length));
    EXPECT_EQ(convert("netmask-to-prefix", mask), std::to_string(length)) << mask;
  }
  for (int length = 0; length <= 32; ++length) {
    for (unsigned flip = 0; flip < 32; ++flip) {
      const std::uint32_t contiguous =
          length == 0 ? 0U : ~std::uint32_t{0} << static_cast<unsigned>(32 - length);
      const std::uint32_t mask = contiguous ^ (std::uint32_t{1} << flip);
      const std::string maskText = ipconv::textOf(ipconv::appendDottedQuad, ipconv::Ipv4{mask});
      SCOPED_TRACE(maskText);
      // A model: the bits from the top, the first set one after a clear one.
      int stray = -1;
      bool clearSeen = false;
      for (int bit = 0; bit < 32 && stray < 0; ++bit) {
        const bool set = ((mask >> static_cast<unsigned>(31 - bit)) & 1U) != 0;
        clearSeen = clearSeen || !set;
        stray = clearSeen && set ? bit : -1;
      }
      if (stray < 0) {
        EXPECT_EQ(convert("netmask-to-prefix", maskText), std::to_string(__builtin_popcount(mask)));
        continue;
      }
      std::size_t byteStart = 0;
      for (int dots = 0; dots < stray / 8; ++byteStart) {
        dots += maskText[byteStart] == '.' ? 1 : 0;
      }
      EXPECT_EQ(convert("netmask-to-prefix", maskText),
                "refused at " + std::to_string(byteStart + 1));
    }
  }
}

// Only a text that reads as IPv6 is called one; any other is refused
// where it goes wrong as a dotted quad.
TEST(Netmask, RefusalsSayWhatAndWhere) {
  expectRefusals(
      ipconv::readNetmask,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {"255.0.255.0", message::kNotContiguous, 7, "a gap in the ones"},
          {"ffff:ff00::", message::kIpv6Netmask, 0, "an IPv6 text"},
          {"::ffff:255.255.255.0", message::kIpv6Netmask, 0, "an IPv6 text, dotted"},
          {"xyz:", message::kExpectedDigit, 1, "a ':', but no IPv6 text"},
          {"255.255.255.0:", message::kUnexpected, 14, "a mask, then a ':'"},
          {"255.255.255.0::", message::kUnexpected, 14, "a mask, then '::'"},
          {"fe80::1%eth0", message::kExpectedDigit, 1, "IPv6 with a zone reads as no IPv6"},
          {"255.255.255", message::kTooFewBytes, 12, "a short mask"},
      });
}

TEST(Netmask, LengthRefusalsSayWhatAndWhere) {
  const auto read32 = [](std::string_view text) { return ipconv::readPrefixLength(text, 32); };
  expectRefusals(read32, {
                             {"", message::kEmpty, 0, "nothing at all"},
                             {"33", message::kLengthAbove32, 1, "an IPv6 length"},
                             {"024", message::kLengthLeadingZero, 1, "a leading zero"},
                             {"+24", message::kLengthSign, 1, "a sign"},
                             {"/24", message::kNotDecimalDigit, 1, "written as a prefix"},
                             {"24.0", message::kNotDecimalDigit, 3, "a fraction"},
                         });
}

}  // namespace
