// Finding addresses in text and matching them against lists: the finder
// against tables of what a line holds and against a slow reference over
// seeded random lines; the index's answers against a brute force over
// every entry; list lines and PATTERNS as read, with their refusals; and
// the fields of a line.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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
#include "gtest/gtest.h"
#include "support/finder_reference.h"
#include "text/address_finder.h"
#include "text/field_split.h"
#include "text/match_list.h"

namespace {

using ipconv::Address;
using ipconv::Family;
using ipconv::FoundAddress;
using ipconv::MatchEntryFault;
using ipconv::MatchList;
using ipconv::Range;
using ipconv::RangeIndex;
using ipconv::Uint128;

std::vector<std::string> foundTexts(std::string_view line, ipconv::FinderOptions options = {}) {
  std::vector<std::string> texts;
  for (const FoundAddress& found : ipconv::findAddresses(line, options)) {
    const std::string text(line.substr(found.offset, found.length));
    // The value is the text's own, as the standard reading takes it.
    const auto read = ipconv::readAddress(text);
    EXPECT_TRUE(read.ok() && read.value() == found.address) << text;
    texts.push_back(text);
  }
  return texts;
}

// ---- The finder.

struct FindCase {
  std::string line;
  std::vector<std::string> found;
  const char* note;
};

TEST(AddressFinder, FindsWhatStandsAloneAndNothingElse) {
  const std::vector<FindCase> cases = {
      {"", {}, "an empty line"},
      {"no address here at all", {}, "words"},
      {"1.2.3.4", {"1.2.3.4"}, "the whole line"},
      {"1.2.3.4:80", {"1.2.3.4"}, "a port after IPv4"},
      {"[2001:db8::1]:443", {"2001:db8::1"}, "IPv6 in brackets with a port"},
      {"client=10.0.0.1,", {"10.0.0.1"}, "between '=' and ','"},
      {"::ffff:10.0.0.1", {"::ffff:10.0.0.1"}, "one IPv6 address, not also its quad"},
      {"x::ffff:10.0.0.1", {}, "a tail of a colon text is no address"},
      {"1.2.3.4.5", {}, "five numbers: no part of them"},
      {"v1.2.3.4", {}, "a letter before"},
      {"1.2.3.4x", {}, "a letter after"},
      {"10.0.0.256", {}, "a byte above 255"},
      {"0010.0.0.1", {}, "four digits in a byte"},
      {"1.2.3.0004", {}, "four digits in the last byte"},
      {"host 10.0.0.1.", {"10.0.0.1"}, "a full stop after it"},
      {"10.0.0.1... and", {"10.0.0.1"}, "an ellipsis after it"},
      {"1.2.3.4.in-addr.arpa", {}, "a name, not an address"},
      {"fe80::1%eth0", {"fe80::1"}, "a zone index ends the address"},
      {"010.0.0.1", {"010.0.0.1"}, "leading zeros are decimal, as the reading takes them"},
      {"cafe::1", {"cafe::1"}, "hex letters at the start"},
      {"xcafe::1", {}, "a letter before hex letters"},
      {"00:11:22:33:44:55", {}, "a MAC address"},
      {"mac 00:11:22:33:44:55 up", {}, "a MAC address among words"},
      {"at 12:34:56 UTC", {}, "a time"},
      {"12:34:56.789", {}, "a time with fractions"},
      {"bind [::]:80", {"::"}, "the unspecified address in brackets"},
      {"a :: b", {"::"}, "'::' between blanks"},
      {"std::string", {}, "'::' between letters"},
      {":::1", {}, "three colons"},
      {"1:2:3:4:5:6:7:8:9", {}, "nine groups"},
      {"1:2:3:4:5:6:7:8", {"1:2:3:4:5:6:7:8"}, "eight groups"},
      {"0:11:22:33:44:55:66:77", {"0:11:22:33:44:55:66:77"}, "eight groups of two digits"},
      {"10.0.0.0/8", {"10.0.0.0"}, "a prefix: the address without its length"},
      {"2001:db8::/32", {"2001:db8::"}, "an IPv6 prefix"},
      {"10.0.0.1-10.0.0.9", {"10.0.0.1", "10.0.0.9"}, "a range: both ends"},
      {"ip:10.0.0.1 from:2001:db8::1", {"10.0.0.1", "2001:db8::1"}, "after a label and ':'"},
      {"cafe:10.0.0.1", {}, "after a hex word and ':'"},
      {"2001:db8::1: refused", {"2001:db8::1"}, "a ':' as punctuation after IPv6"},
      {"2001:db8::1.", {"2001:db8::1"}, "a full stop after IPv6"},
      {"::1.2", {}, "an unfinished dotted tail"},
      {"::1.2.3.4.", {"::1.2.3.4"}, "a dotted tail and a full stop"},
      {"::1.2.3.4:5", {"::1.2.3.4"}, "nothing continues a dotted tail: a port"},
      {"conn from ::ffff:203.0.113.77:51234 closed",
       {"::ffff:203.0.113.77"},
       "a mapped address and its port, as dual-stack sockets log them"},
      {"64:ff9b::203.0.113.77:443 ::203.0.113.77:80",
       {"64:ff9b::203.0.113.77", "::203.0.113.77"},
       "NAT64 and compatible spellings with ports"},
      {"::ffff:1.2.3.4:5.6.7.8", {"::ffff:1.2.3.4"}, "what follows the ':' begins nothing"},
      {"GET /r?u=http%3A%2F%2F203.0.113.77%2Fx", {"203.0.113.77"}, "percent escapes around"},
      {"mailto:root%40203.0.113.77", {"203.0.113.77"}, "an escaped '@' before"},
      {"ip%3D2001:db8:1:2::77&x", {"2001:db8:1:2::77"}, "an escaped '=' before IPv6"},
      {"q=%20::1", {"::1"}, "an escape before '::'"},
      {"%2010.0.0.1", {"10.0.0.1"}, "the escape's digits are not the address's"},
      {"%10.0.0.1", {}, "nothing begins inside an escape"},
      {"fe80::1%25eth0", {"fe80::1"}, "a '%' after IPv6 is still a zone index"},
      {"%zz10.0.0.1", {}, "no escape without two hex digits"},
      {"IP 203.0.113.77.51234 > 198.51.100.20.443: Flags [S]",
       {},
       "ports after a dot are not read by default"},
      {"1.2.3.4 5.6.7.8\t9.10.11.12", {"1.2.3.4", "5.6.7.8", "9.10.11.12"}, "several"},
      {"255.255.255.255 0.0.0.0", {"255.255.255.255", "0.0.0.0"}, "both ends of IPv4"},
      {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255",
       {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255"},
       "the longest text"},
      {"_1.2.3.4_", {"1.2.3.4"}, "underscores neither continue nor block"},
      {"\xc3\xa9"
       "1.2.3.4\xc3\xa9",
       {"1.2.3.4"},
       "bytes above 127 around it"},
      {"12345::1 1::2::3 ::12345", {}, "a five-digit group, two '::'"},
      {"1::", {"1::"}, "ending in '::'"},
      {"1::.", {"1::"}, "'::' and a full stop"},
      {"GET /a.b.c.d HTTP/1.1", {}, "a path and a version"},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("'" + c.line + "' (" + c.note + ")");
    EXPECT_EQ(foundTexts(c.line), c.found);
  }
}

// tcpdump and BSD netstat write ADDRESS.PORT; read only when asked.
TEST(AddressFinder, PortsAfterADotWhenAsked) {
  const std::vector<FindCase> cases = {
      {"IP 203.0.113.77.51234 > 198.51.100.20.443: Flags [S]",
       {"203.0.113.77", "198.51.100.20"},
       "tcpdump's IPv4"},
      {"IP6 2001:db8:1:2::77.51234 > 2001:db8:9::20.443: tcp",
       {"2001:db8:1:2::77", "2001:db8:9::20"},
       "tcpdump's IPv6"},
      {"tcp4 0 0 10.0.0.1.22 10.0.0.2.65535 ESTABLISHED",
       {"10.0.0.1", "10.0.0.2"},
       "netstat, the highest port"},
      {"::ffff:1.2.3.4.80", {"::ffff:1.2.3.4"}, "a dotted tail and a port"},
      {"1.2.3.4.5", {"1.2.3.4"}, "a version string loses its last number"},
      {"1.2.3.4.65536", {}, "above 65535 is no port"},
      {"1.2.3.4.123456", {}, "six digits are no port"},
      {"1.2.3.4.5.6", {}, "a port that continues"},
      {"1.2.3.4.5x", {}, "a letter after the port"},
      {"1.2.3.4.5. done", {"1.2.3.4"}, "a full stop after the port"},
      {"1.2.3.4.5:", {"1.2.3.4"}, "a ':' after the port, as tcpdump's"},
      {"1.2.3.4.in-addr.arpa", {}, "still a name"},
      {"2001:db8::1.2.3.4.5", {"2001:db8::1.2.3.4"}, "the longest reading first"},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("'" + c.line + "' (" + c.note + ")");
    EXPECT_EQ(foundTexts(c.line, ipconv::FinderOptions{true}), c.found);
  }
}

TEST(AddressFinder, StopsWhereTheCallerStops) {
  const std::string line = "a 1.2.3.4 b ::1 c";
  ipconv::AddressFinder finder(line);
  const auto first = finder.next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->offset, 2U);
  EXPECT_EQ(first->length, 7U);
  const auto second = finder.next();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->address, Address(ipconv::Ipv6{1}));
  EXPECT_FALSE(finder.next().has_value());
  EXPECT_FALSE(finder.next().has_value());
}

// A line that begins with an address is tried at its start before it is
// sifted: lines that begin with one, or with what only looks like one,
// found as the slow reference finds them, with and without ports after a
// dot, whether the caller takes every address or stops at the first.
TEST(AddressFinder, LinesThatBeginWithAnAddressOrANearMiss) {
  for (const std::string_view line :
       {"124.49.64.86 - - [15/Dec/2026:10:00:00 +0000] \"GET / HTTP/1.1\" 200",
        "1.2.3.4.80 x",
        "1.2.3.4.5 x 6.7.8.9",
        "1.2.3.4.65536 x",
        "1.2.3.4:80 x",
        "1.2.3.4/24 x",
        "1.2.3.4-1.2.3.9",
        "1.2.3.4.",
        "1.2.3.4.x 5.6.7.8",
        "1.2.3.4.in-addr.arpa 5.6.7.8",
        "10.0.0.256 1.2.3.4",
        "0010.0.0.1 2.2.2.2",
        "010.0.0.1 x",
        "1.2.3 4.5.6.7",
        "1.2.3.4a 5.6.7.8",
        "2001:db8::1 x",
        "::1 x",
        "::ffff:1.2.3.4:80 x",
        "::ffff:1.2.3.4.5 x",
        "1:2:3:4:5:6:7:8 x",
        "1:2:3:4:5:6:7:8:9 1.1.1.1",
        ":::1 2.2.2.2",
        "12:34:56 3.3.3.3",
        "00:11:22:33:44:55 1.2.3.4",
        "cafe::1x 1.2.3.4",
        "fe80::1%eth0 x",
        "f 1.2.3.4",
        "dead:beef::1.2.3.4.5 x",
        "0:0:0:0:0:ffff:10.0.0.1",
        "a",
        "1",
        ":",
        "::"}) {
    SCOPED_TRACE("'" + std::string(line) + "'");
    for (const bool portAfterDot : {false, true}) {
      const ipconv::FinderOptions options{portAfterDot};
      const std::vector<FoundAddress> want = ipconv::test::referenceAddresses(line, options);
      EXPECT_EQ(ipconv::findAddresses(line, options), want) << portAfterDot;
      ipconv::AddressFinder finder(line, options);
      const std::optional<FoundAddress> first = finder.next();
      EXPECT_EQ(first.has_value(), !want.empty()) << portAfterDot;
      if (first && !want.empty()) {
        EXPECT_EQ(*first, want.front()) << portAfterDot;
      }
    }
  }
}

// Random lines made of what addresses are made of, their neighbours and a
// few real addresses, so that near misses are common.
std::string randomLine(std::mt19937_64& random) {
  static const std::vector<std::string> kPieces = {"1",
                                                   "2",
                                                   "25",
                                                   "255",
                                                   "256",
                                                   "0",
                                                   "010",
                                                   "1234",
                                                   "65535",
                                                   "65536",
                                                   "a",
                                                   "f",
                                                   "ffff",
                                                   "cafe",
                                                   "g",
                                                   "x",
                                                   "Z",
                                                   ".",
                                                   ".",
                                                   ":",
                                                   ":",
                                                   "::",
                                                   ":::",
                                                   "%",
                                                   "%2F",
                                                   "%3a",
                                                   "/",
                                                   "-",
                                                   " ",
                                                   " ",
                                                   "\t",
                                                   "[",
                                                   "]",
                                                   ",",
                                                   "=",
                                                   "_",
                                                   "\xff",
                                                   "1.2.3.4",
                                                   "::1",
                                                   "fe80::1",
                                                   "::ffff:1.2.3.4",
                                                   "2001:db8::",
                                                   "10.0.0.1",
                                                   "255.255.255.255"};
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string line;
  for (std::size_t n = count(random); n > 0; --n) {
    line += kPieces[pick(random)];
  }
  return line;
}

TEST(AddressFinder, AgreesWithTheSlowReferenceOnRandomLines) {
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 30000; ++i) {
    const std::string line = randomLine(random);
    SCOPED_TRACE("'" + line + "'");
    for (const bool portAfterDot : {false, true}) {
      const ipconv::FinderOptions options{portAfterDot};
      const std::vector<FoundAddress> found = ipconv::findAddresses(line, options);
      ASSERT_EQ(found, ipconv::test::referenceAddresses(line, options)) << portAfterDot;
      // The rule lets no two qualifying pieces overlap, so maximal munch
      // and left to right never had to choose.
      ASSERT_EQ(found, ipconv::test::qualifyingPieces(line, options)) << portAfterDot;
    }
  }
}

// The finder sifts a line 128 bytes at a time, looking a little past each
// window: the same random pieces after fillers of every length up to a
// few windows, so that addresses and their neighbours straddle the
// windows' edges. A filler of hex digits and dots is one long run of
// address characters, which the search passes over in one step, maybe
// into a window not yet sifted.
TEST(AddressFinder, AgreesWithTheSlowReferenceAcrossItsWindows) {
  // Each text alone at every place of the first windows, after blanks or
  // after digits.
  for (const std::string_view text :
       {"1:2:3:4:5:6:7:8", "203.0.113.7:80", "2001:db8::7", "::ffff:10.0.0.1", "1.2.3.4.5678"}) {
    for (std::size_t place = 0; place < 300; ++place) {
      for (const char before : {' ', '7'}) {
        const std::string line = std::string(place, before) + " " + std::string(text) + " ";
        SCOPED_TRACE("'" + line + "'");
        ASSERT_EQ(ipconv::findAddresses(line), ipconv::test::referenceAddresses(line));
      }
    }
  }
  std::mt19937_64 random(20261216);
  const std::array<std::string_view, 4> kFillers = {"x ", "9", "a1.", "0:"};
  std::uniform_int_distribution<std::size_t> length(0, 420);
  std::uniform_int_distribution<std::size_t> pickFiller(0, kFillers.size() - 1);
  const std::array<std::string_view, 4> kLong = {"", " 1:2:3:4:5:6:7:8",
                                                 " ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255",
                                                 ",0:0:0:0:0:ffff:10.0.0.1"};
  std::uniform_int_distribution<std::size_t> pickLong(0, kLong.size() - 1);
  for (int i = 0; i < 6000; ++i) {
    std::string line;
    const std::size_t fill = length(random);
    const std::string_view filler = kFillers[pickFiller(random)];
    while (line.size() < fill) {
      line += filler;
    }
    line.resize(fill);
    // Long IPv6 texts without a "::", whose ':' a window may hold only
    // some of.
    line += kLong[pickLong(random)];
    line += randomLine(random);
    line += randomLine(random);
    SCOPED_TRACE("'" + line + "'");
    for (const bool portAfterDot : {false, true}) {
      const ipconv::FinderOptions options{portAfterDot};
      ASSERT_EQ(ipconv::findAddresses(line, options),
                ipconv::test::referenceAddresses(line, options))
          << portAfterDot;
    }
  }
}

// ---- The set and its index.

// The brute force: the narrowest entry that holds the address, the first
// listed on a tie, by looking at every entry.
// With `mapped`, an IPv4 entry holds the IPv4-mapped spelling of its
// addresses too.
std::optional<std::size_t> bruteNarrowest(const MatchList& set, const Address& address,
                                          bool mapped = false) {
  std::optional<std::size_t> best;
  Uint128 bestWidth = 0;
  const bool mappedAddress = !address.is4() && (address.bits >> 32U) == 0xFFFFU;
  for (std::size_t i = 0; i < set.size(); ++i) {
    const Range range = set.entry(i).range();
    const bool sameFamily = range.first.family == address.family;
    const bool asIpv4 = mapped && mappedAddress && range.first.is4();
    const Uint128 bits = asIpv4 ? (address.bits & 0xFFFFFFFFU) : address.bits;
    if ((!sameFamily && !asIpv4) || bits < range.first.bits || range.last.bits < bits) {
      continue;
    }
    const Uint128 width = range.last.bits - range.first.bits;
    if (!best || width < bestWidth) {
      best = i;
      bestWidth = width;
    }
  }
  return best;
}

// Entries crowded into three windows of each family (its start, its end
// and one in the middle) so that they nest and overlap, with a few wider
// ones over them, written as addresses, prefixes and ranges. Narrow sets
// keep to a window of 2^20 addresses in the middle, as a list inside one
// site's prefix does, so that the index's buckets cut a small span.
struct RandomEntries {
  std::mt19937_64& random;
  bool narrow = false;
  // Addresses and prefixes alone, which only nest or stand apart, and are
  // indexed by a sweep of their own.
  bool prefixesOnly = false;
  // IPv6 entries and probes near the IPv4-mapped block, and IPv4 entries
  // that hold the mapped spelling of their addresses.
  bool mapped = false;
  bool ipv6NearMapped = false;

  Uint128 near(Family family) {
    if (family == Family::kIpv6 && ipv6NearMapped && random() % 2 == 0) {
      return (Uint128{0xFFFFU} << 32U) | near(Family::kIpv4);
    }
    const int width = family == Family::kIpv4 ? 32 : 128;
    const Uint128 top = ipconv::hostMask(width, 0);
    const Uint128 middle = Uint128{0x0A} << static_cast<unsigned>(width - 8);
    if (narrow) {
      return middle + random() % (1U << 20U);
    }
    const Uint128 offset = random() % 1024;
    switch (random() % 3) {
      case 0:
        return offset;
      case 1:
        return top - offset;
      default:
        return middle + offset;
    }
  }

  std::string text(Family family) {
    const int width = family == Family::kIpv4 ? 32 : 128;
    const Address first{family, near(family)};
    switch (random() % (prefixesOnly ? 3 : 4)) {
      case 0:
        return ipconv::textOf(ipconv::appendAddress, first);
      case 1: {
        const int length = width - static_cast<int>(random() % 12);
        return ipconv::textOf(ipconv::appendPrefix, ipconv::Prefix{first, length});
      }
      case 2: {
        const int length = narrow ? width - static_cast<int>(random() % 21)
                                  : static_cast<int>(random() % static_cast<unsigned>(width + 1));
        return ipconv::textOf(ipconv::appendPrefix, ipconv::Prefix{first, length});
      }
      default: {
        const Address second{family, near(family)};
        const Range range{std::min(first, second), std::max(first, second)};
        return ipconv::textOf(ipconv::appendRange, range);
      }
    }
  }
};

// Rounds of random sets, each index's answers checked against the brute
// force at every entry's ends, their neighbours and random addresses.
void checkRandomSets(RandomEntries& entries) {
  std::mt19937_64& random = entries.random;
  for (int round = 0; round < 90; ++round) {
    entries.narrow = round % 3 == 1;
    // Every other round no IPv6 entry comes near the mapped block, so
    // that both ways of the index's look-up of a mapped address are met.
    entries.ipv6NearMapped = entries.mapped && round % 2 == 0;
    MatchList set;
    const std::size_t count = 1 + random() % (round < 45 ? 8 : 300);
    for (std::size_t i = 0; i < count; ++i) {
      const Family family = random() % 2 == 0 ? Family::kIpv4 : Family::kIpv6;
      const std::string line = entries.text(family) + " tag-" + std::to_string(i);
      // Now and then an entry listed twice, whose first listing wins.
      const int times = entries.prefixesOnly && random() % 8 == 0 ? 2 : 1;
      for (int time = 0; time < times; ++time) {
        ASSERT_FALSE(set.addListLine(line, 1, static_cast<std::uint32_t>(i + 1)).has_value())
            << line;
      }
    }
    if (round % 10 == 9) {
      ASSERT_FALSE(set.addPatterns("any", 0).has_value());
    }
    const RangeIndex index(set, entries.mapped);
    entries.ipv6NearMapped = entries.mapped;
    // Every entry's ends and their neighbours, and addresses near them.
    std::vector<Address> probes;
    for (std::size_t i = 0; i < set.size(); ++i) {
      const Range range = set.entry(i).range();
      for (const Address& end : {range.first, range.last}) {
        probes.push_back(end);
        probes.emplace_back(end.family, end.bits + 1);
        probes.emplace_back(end.family, end.bits - 1);
        if (entries.mapped && end.is4()) {
          probes.emplace_back(Family::kIpv6, (Uint128{0xFFFFU} << 32U) | end.bits);
        }
      }
    }
    for (int i = 0; i < 500; ++i) {
      const Family family = i % 2 == 0 ? Family::kIpv4 : Family::kIpv6;
      probes.emplace_back(family, entries.near(family));
    }
    for (Address probe : probes) {
      if (probe.is4()) {
        probe.bits &= 0xFFFFFFFFU;
      }
      SCOPED_TRACE(ipconv::textOf(ipconv::appendAddress, probe));
      const std::optional<std::size_t> expected = bruteNarrowest(set, probe, entries.mapped);
      ASSERT_EQ(index.narrowest(probe), expected);
      ASSERT_EQ(index.contains(probe), expected.has_value());
      if (expected) {
        const ipconv::MatchEntry& entry = set.entry(*expected);
        if (entry.line > 0) {
          EXPECT_EQ(set.tag(entry), "tag-" + std::to_string(entry.line - 1));
        }
      }
    }
  }
}

TEST(RangeIndex, NarrowestEntryAgreesWithABruteForce) {
  std::mt19937_64 random(7);
  RandomEntries entries{random};
  checkRandomSets(entries);
}

TEST(RangeIndex, NestedPrefixesAgreeWithABruteForce) {
  std::mt19937_64 random(11);
  RandomEntries entries{random};
  entries.prefixesOnly = true;
  checkRandomSets(entries);
}

TEST(RangeIndex, Ipv4EntriesHoldTheMappedSpellingAsABruteForceDoes) {
  std::mt19937_64 random(13);
  RandomEntries entries{random};
  entries.mapped = true;
  checkRandomSets(entries);
  entries.prefixesOnly = true;
  checkRandomSets(entries);
}

TEST(RangeIndex, WholeSpacesAndTheirEnds) {
  MatchList set;
  ASSERT_FALSE(set.addPatterns("0.0.0.0/1 128.0.0.0/1 ::/0 255.255.255.255", 0).has_value());
  ASSERT_FALSE(set.addPatterns("::-ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 1).has_value());
  const RangeIndex index(set);
  const struct {
    Address address;
    std::optional<std::size_t> entry;
  } cases[] = {
      {ipconv::Ipv4{0}, 0},
      {ipconv::Ipv4{0x7FFFFFFFU}, 0},
      {ipconv::Ipv4{0x80000000U}, 1},
      {ipconv::Ipv4{0xFFFFFFFEU}, 1},
      {ipconv::Ipv4{0xFFFFFFFFU}, 3},
      {ipconv::Ipv6{0}, 2},  // ::/0 and the range are as wide: the first listed
      {ipconv::Ipv6{ipconv::kUint128Max}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ipconv::textOf(ipconv::appendAddress, c.address));
    EXPECT_EQ(index.narrowest(c.address), c.entry);
  }
  // An empty set holds nothing, of either family.
  const RangeIndex empty{MatchList{}};
  EXPECT_FALSE(empty.contains(ipconv::Ipv4{0}));
  EXPECT_FALSE(empty.contains(ipconv::Ipv6{ipconv::kUint128Max}));
}

// ---- Reading PATTERNS and list lines.

struct ListLineCase {
  std::string line;
  std::vector<std::string> entries;  // text and tag, one after the other
  const char* note;
};

TEST(MatchList, ReadsListLines) {
  const std::vector<ListLineCase> cases = {
      {"", {}, "an empty line"},
      {"   \t", {}, "a blank line"},
      {"\r", {}, "an empty CRLF line"},
      {"# 10.0.0.0/8", {}, "a comment"},
      {"  # indented comment", {}, "an indented comment"},
      {"10.0.0.0/8", {"10.0.0.0/8", ""}, "an entry alone"},
      {"10.0.0.0/8\r", {"10.0.0.0/8", ""}, "CRLF"},
      {"  10.0.0.0/8 corp-lan\r", {"10.0.0.0/8", "corp-lan"}, "a tag, CRLF"},
      {"10.0.0.0/8\tcorp lan, floor 2  ", {"10.0.0.0/8", "corp lan, floor 2"}, "a tag of words"},
      {"10.0.0.0/8 # lab", {"10.0.0.0/8", "# lab"}, "a '#' after the entry is the tag"},
      {"2001:db8::1-2001:db8::ff v6", {"2001:db8::1-2001:db8::ff", "v6"}, "an IPv6 range"},
      {"any everything", {"any", "everything", "any", "everything"}, "both whole spaces"},
  };
  for (const ListLineCase& c : cases) {
    SCOPED_TRACE("'" + c.line + "' (" + c.note + ")");
    MatchList set;
    ASSERT_FALSE(set.addListLine(c.line, 3, 7).has_value());
    std::vector<std::string> got;
    for (std::size_t i = 0; i < set.size(); ++i) {
      got.emplace_back(set.text(set.entry(i)));
      got.emplace_back(set.tag(set.entry(i)));
      EXPECT_EQ(set.entry(i).source, 3U);
      EXPECT_EQ(set.entry(i).line, 7U);
    }
    EXPECT_EQ(got, c.entries);
  }
}

struct FaultCase {
  std::string text;
  std::string entry;
  std::size_t offset;
  std::string_view message;
  std::size_t position;
  const char* note;
};

void expectFault(const std::optional<MatchEntryFault>& fault, const FaultCase& c) {
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->entry, c.entry);
  EXPECT_EQ(fault->offset, c.offset);
  EXPECT_EQ(fault->refusal.message, c.message);
  EXPECT_EQ(fault->refusal.position, c.position);
}

TEST(MatchList, RefusesABadListLineAndSaysWhere) {
  namespace message = ipconv::message;
  const std::vector<FaultCase> cases = {
      {"  10.0.0.256/8 corp", "10.0.0.256/8", 2, message::kByteAbove255[3], 8, "byte 4"},
      {"10.0.0.0/33", "10.0.0.0/33", 0, message::kLengthAbove32, 10, "length"},
      {"fe80::1%eth0 link", "fe80::1%eth0", 0, message::kZoneIndex, 8, "a zone"},
      {"10.0.0.9-10.0.0.1", "10.0.0.9-10.0.0.1", 0, message::kLastBelowFirst, 10, "backwards"},
      {"10.0.0.0/8,corp", "10.0.0.0/8,corp", 0, message::kNotDecimalDigit, 11,
       "no comma in a list"},
      {"ANY", "ANY", 0, message::kExpectedDigit, 1, "'any' is lower case"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "' (" + c.note + ")");
    MatchList set;
    expectFault(set.addListLine(c.text, 0, 1), c);
    EXPECT_EQ(set.size(), 0U);
  }
}

TEST(MatchList, ReadsPatternsAllOrNothing) {
  MatchList set;
  ASSERT_FALSE(set.addPatterns(" 10.0.0.0/8,192.168.0.0/16 ,, 2001:db8::/32\t::1 ", 0));
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < set.size(); ++i) {
    texts.emplace_back(set.text(set.entry(i)));
    EXPECT_EQ(set.tag(set.entry(i)), "");
    EXPECT_EQ(set.entry(i).line, 0U);
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"10.0.0.0/8", "192.168.0.0/16", "2001:db8::/32", "::1"}));
  namespace message = ipconv::message;
  const std::vector<FaultCase> cases = {
      {"10.0.0.0/8,1.2.3,::1", "1.2.3", 11, message::kTooFewBytes, 6, "the second entry"},
      {" , \t", " , \t", 0, message::kNoPatterns, 0, "separators only"},
      {"", "", 0, message::kNoPatterns, 0, "nothing"},
      {"any 10.0.0.0/", "10.0.0.0/", 4, message::kNoLength, 10, "after 'any'"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "' (" + c.note + ")");
    expectFault(set.addPatterns(c.text, 1), c);
    EXPECT_EQ(set.size(), 4U);  // the refused argument added nothing
  }
  // What was there before is intact, text and index alike.
  EXPECT_EQ(set.text(set.entry(3)), "::1");
  EXPECT_EQ(RangeIndex(set).narrowest(ipconv::Ipv6{1}), 3U);
}

// ---- Fields.

TEST(FieldSplit, FindsFieldNOrSaysItIsMissing) {
  const struct {
    std::string line;
    std::size_t number;
    char delimiter;
    std::optional<std::string> field;  // as it stands in the line
  } cases[] = {
      {"a,b,c", 1, ',', "a"},
      {"a,b,c", 3, ',', "c"},
      {"a,b,c", 4, ',', std::nullopt},
      {"a,,c", 2, ',', ""},
      {"a,b,", 3, ',', ""},
      {"a,b,", 4, ',', std::nullopt},
      {"", 1, ',', ""},
      {"", 2, ',', std::nullopt},
      {"abc", 1, ',', "abc"},
      {"a,b", 0, ',', std::nullopt},
      {"  a \t b  ", 1, ' ', "a"},
      {"  a \t b  ", 2, ' ', "b"},
      {"  a \t b  ", 3, ' ', std::nullopt},
      {"a\tb", 2, '\t', "b"},
      {"a\t\tc", 2, '\t', ""},  // a tab-separated row's empty field
      {"a\t\tc", 3, '\t', "c"},
      {"   ", 1, ' ', std::nullopt},
      {"", 1, ' ', std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.line + "' field " + std::to_string(c.number));
    const auto span = ipconv::fieldOf(c.line, c.number, c.delimiter);
    ASSERT_EQ(span.has_value(), c.field.has_value());
    if (span) {
      EXPECT_EQ(c.line.substr(span->offset, span->length), *c.field);
    }
  }
}

// Fields are found a block of bytes at a time: seeded random lines of
// every length up to a few blocks, their bytes drawn from the delimiter
// and its neighbours (the values a block's comparison could mistake for
// it), held to splitting byte by byte.
TEST(FieldSplit, WordAtATimeAgainstByteByByte) {
  std::mt19937_64 random(20261216);
  for (const char delimiter : {'\t', ',', '\x01', '\x80', '\xff', '\0'}) {
    const auto d = static_cast<unsigned char>(delimiter);
    const char alphabet[] = {delimiter,
                             static_cast<char>(d + 1U),
                             static_cast<char>(d - 1U),
                             static_cast<char>(d ^ 0x80U),
                             '\0',
                             'a'};
    for (int round = 0; round < 20000; ++round) {
      std::string line(random() % 40, ' ');
      for (char& c : line) {
        c = alphabet[random() % sizeof alphabet];
      }
      std::vector<std::string> fields(1);
      for (const char c : line) {
        if (c == delimiter) {
          fields.emplace_back();
        } else {
          fields.back() += c;
        }
      }
      for (std::size_t number = 1; number <= fields.size() + 1; ++number) {
        const auto span = ipconv::fieldOf(line, number, delimiter);
        ASSERT_EQ(span.has_value(), number <= fields.size()) << number;
        if (span) {
          ASSERT_EQ(line.substr(span->offset, span->length), fields[number - 1]) << number;
        }
      }
    }
  }
}

// The lines of a block as the walk visits them, with SSE2's look (or
// plain code elsewhere).
std::vector<ipconv::FieldLine> linesOf(std::string_view block, std::size_t number, char delimiter) {
  std::vector<ipconv::FieldLine> lines;
  ipconv::forEachFieldLine(block, number, delimiter, [&lines](const ipconv::FieldLine& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

#ifdef IPCONV_FIELDS_AVX2
// The same with AVX2's look, from a caller compiled as it asks.
__attribute__((target("avx2"), flatten)) std::vector<ipconv::FieldLine> linesOfAvx2(
    std::string_view block, std::size_t number, char delimiter) {
  std::vector<ipconv::FieldLine> lines;
  ipconv::forEachFieldLineAvx2(block, number, delimiter, [&lines](const ipconv::FieldLine& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}
#endif

// A block of lines is split in one pass, 64 bytes at a time from each
// line's start: seeded random blocks of lines short and long (across one
// or several 64-byte looks, a block's last bytes fewer than 64, and a
// last line with no newline), held to cutting the block at each newline
// and asking fieldOf() of each line; with SSE2's look and, where the
// processor has it, with AVX2's.
TEST(FieldSplit, BlockOfLinesAgainstLineByLine) {
  std::mt19937_64 random(20261217);
  for (const char delimiter : {'\t', ',', ' ', '\0', '\x80'}) {
    const char alphabet[] = {delimiter, delimiter, '\n', static_cast<char>(delimiter + 1),
                             '\t',      ' ',       'a'};
    for (int round = 0; round < 3000; ++round) {
      std::string block(random() % 300, ' ');
      for (char& c : block) {
        c = alphabet[random() % sizeof alphabet];
        // Some runs of bytes without a newline or a delimiter, for lines
        // and fields longer than one look.
        if (random() % 40 == 0) {
          c = 'x';
        }
      }
      std::vector<std::string_view> expectedLines;
      for (std::size_t begin = 0; begin < block.size();) {
        const std::size_t newline = std::min(block.find('\n', begin), block.size());
        expectedLines.push_back(std::string_view(block).substr(begin, newline - begin));
        begin = newline + 1;
      }
      for (std::size_t number = 0; number <= 4; ++number) {
        const auto check = [&](const std::vector<ipconv::FieldLine>& lines, const char* look) {
          ASSERT_EQ(lines.size(), expectedLines.size()) << look << " " << number;
          for (std::size_t i = 0; i < lines.size(); ++i) {
            const ipconv::FieldLine& line = lines[i];
            const std::string_view expected = expectedLines[i];
            EXPECT_EQ(std::string_view(block).substr(line.begin, line.end - line.begin), expected)
                << look;
            const auto field = ipconv::fieldOf(expected, number, delimiter);
            EXPECT_EQ(line.field.has_value(), field.has_value()) << look << " " << number;
            if (field && line.field) {
              EXPECT_EQ(line.field->offset, line.begin + field->offset) << look << " " << number;
              EXPECT_EQ(line.field->length, field->length) << look << " " << number;
            }
          }
        };
        check(linesOf(block, number, delimiter), "the walk");
#ifdef IPCONV_FIELDS_AVX2
        if (ipconv::field_marks::kHasAvx2 && ipconv::field_marks::marksFields(number, delimiter) &&
            block.size() >= ipconv::field_marks::kSpan) {
          check(linesOfAvx2(block, number, delimiter), "AVX2");
        }
#endif
      }
    }
  }
}

// The visit ends the walk when it says so.
TEST(FieldSplit, BlockOfLinesStopsWhenAsked) {
  std::size_t seen = 0;
  ipconv::forEachFieldLine("a\nb\nc\n", 1, ',',
                           [&seen](const ipconv::FieldLine&) { return ++seen < 2; });
  EXPECT_EQ(seen, 2U);
}

}  // namespace
