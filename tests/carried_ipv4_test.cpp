// The IPv4 address that an IPv6 address carries: each kind of carrier at
// its own examples and at the neighbours just outside its block, Teredo's
// inverted fields against their own composition, and the zone indexes
// that show alone reads.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "address/carried_ipv4.h"
#include "address/messages.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "refusal_table.h"
#include "support/oracle.h"

namespace {

using ipconv::Carrier;
using ipconv::Ipv4;
using ipconv::Ipv6;

// The address, through the C library's reading, so that the rows do not
// lean on the reader under test elsewhere.
Ipv6 v6(const std::string& text) {
  // A failed reading only records a failure here, because the function returns a value and
  // ASSERT_TRUE needs a void one. The row then goes on with the bits of ::, which carry nothing,
  // so the optional is never dereferenced empty.
  const auto groups = ipconv::test::inetIpv6(text);
  EXPECT_TRUE(groups.has_value()) << text;
  return Ipv6{groups ? ipconv::test::valueOf(*groups) : 0};
}

std::string quad(Ipv4 address) { return ipconv::textOf(ipconv::appendDottedQuad, address); }

// The carried addresses as "kind address" joined by ", ", in order.
const char* const kKindWords[] = {"mapped", "6to4", "nat64", "teredo", "isatap", "compatible"};

// The tables compare one string per row, so this text pins the kind, the address, the length and
// the order in which the carried addresses come. No carried address gives the empty string, which
// is what the rows put for "carries nothing".
std::string describe(const std::vector<ipconv::CarriedIpv4>& all) {
  std::string text;
  for (const ipconv::CarriedIpv4& carried : all) {
    text += text.empty() ? "" : ", ";
    // The enumerator's number is the index into kKindWords, so the words must stay in the order of
    // Carrier's values, and a new carrier needs a word at its own place.
    text += kKindWords[static_cast<std::size_t>(carried.carrier)];
    text += ' ';
    text += quad(carried.address);
    if (carried.length != 32) {
      text += '/' + std::to_string(carried.length);
    }
  }
  return text;
}

// The address goes into the Prefix with its host bits as typed, not cleared, so a row such as
// 64:ff9b::808:808/96 also checks that allCarriedIpv4 ignores them. The default length of 128 asks
// about a single address.
std::vector<ipconv::CarriedIpv4> carriedBy(const std::string& text, int length = 128) {
  return ipconv::allCarriedIpv4(ipconv::Prefix{v6(text), length});
}

struct CarriedRow {
  const char* address;
  const char* carried;  // empty for an address that carries nothing
  const char* note;
};

TEST(CarriedIpv4, EachKindAndTheNeighboursOutsideItsBlock) {
  const std::vector<CarriedRow> rows = {
      {"::ffff:192.0.2.1", "mapped 192.0.2.1", "mapped"},
      {"::ffff:0:0", "mapped 0.0.0.0", "mapped, first"},
      {"::fffe:ffff:ffff", "", "below ::ffff:0:0/96, not compatible either"},
      {"::1:0:0:0", "", "above ::ffff:0:0/96"},
      {"2002:c000:201::", "6to4 192.0.2.1", "6to4, subnet and host zero"},
      {"2002:c000:201:ab:1:2:3:4", "6to4 192.0.2.1", "6to4, any subnet and host bits"},
      {"2001:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "", "just below 2002::/16"},
      {"2003::c000:201", "", "just above 2002::/16"},
      {"64:ff9b::192.0.2.33", "nat64 192.0.2.33", "NAT64 well-known prefix"},
      {"64:ff9b::", "nat64 0.0.0.0", "well-known, first"},
      {"64:ff9b::1:0:0", "", "above 64:ff9b::/96"},
      {"64:ff9a:ffff:ffff:ffff:ffff:ffff:ffff", "", "below 64:ff9b::/96"},
      {"64:ff9b:1::203.0.113.5", "nat64 203.0.113.5", "NAT64 local-use, last 32 bits"},
      {"64:ff9b:1:ffff:ffff:ffff:ffff:ffff", "nat64 255.255.255.255", "local-use, last"},
      {"64:ff9b:2::c000:201", "", "above 64:ff9b:1::/48"},
      {"64:ff9b:0:ffff::c000:201", "", "between the two NAT64 prefixes"},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "teredo 192.0.2.45", "RFC 4380's example"},
      {"2001:0:ffff:ffff:ffff:ffff:ffff:ffff", "teredo 0.0.0.0", "Teredo, client inverted"},
      {"2001:1::c000:201", "", "just above 2001::/32"},
      {"2000:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "", "just below 2001::/32"},
      {"fe80::5efe:192.0.2.143", "isatap 192.0.2.143", "ISATAP, 0000:5efe"},
      {"2001:db8::200:5efe:c000:28f", "isatap 192.0.2.143", "ISATAP, 0200:5efe"},
      {"fe80::100:5efe:c000:28f", "", "0100:5efe is no ISATAP identifier"},
      {"fe80::5eff:c000:28f", "", "5eff is not 5efe"},
      {"2002:c000:201::5efe:a00:1", "6to4 192.0.2.1, isatap 10.0.0.1",
       "a 6to4 prefix first, then ISATAP under it"},
      {"2001:0:4136:e378:0:5efe:3fff:fdd2", "teredo 192.0.2.45, isatap 63.255.253.210",
       "ISATAP under Teredo: the client inverted, ISATAP's not"},
      {"64:ff9b:1::5efe:c000:201", "nat64 192.0.2.1, isatap 192.0.2.1",
       "ISATAP under NAT64's local-use prefix"},
      {"::192.0.2.1", "compatible 192.0.2.1", "IPv4-compatible"},
      {"::0.0.0.2", "compatible 0.0.0.2", "compatible, the first after ::1"},
      {"::ffff", "compatible 0.0.255.255", "the group ffff alone: compatible, not mapped"},
      {"::1", "", "loopback, not compatible"},
      {"::", "", "unspecified, not compatible"},
      {"::1:0:0", "", "above the compatible block"},
      {"2001:db8::1", "", "documentation, carries nothing"},
  };
  for (const CarriedRow& row : rows) {
    // Both tables run in one loop, so the trace is what names the failing row.
    SCOPED_TRACE(std::string(row.address) + " (" + row.note + ")");
    EXPECT_EQ(describe(carriedBy(row.address)), row.carried);
  }
}

struct CarriedPrefixRow {
  const char* prefix;
  const char* carried;  // empty for a prefix that carries nothing
  const char* note;
};

// The carried length is the prefix length less the place where the IPv4 bits start, 16 for 6to4
// and 96 for the others, and at most 32. So 64:ff9b::a00:0/104 gives 104 - 96 = 8, 2002:c0a8::/32
// gives 32 - 16 = 16, and a 6to4 /64 stays at 32. A prefix that leaves bits naming the carrier
// open carries nothing, nor does a compatible one that holds :: and ::1.
TEST(CarriedIpv4, APrefixCarriesThePrefixOfItsWholeNetwork) {
  const std::vector<CarriedPrefixRow> rows = {
      {"64:ff9b::/96", "nat64 0.0.0.0/0", "the well-known prefix carries all of IPv4"},
      {"64:ff9b::808:808/96", "nat64 0.0.0.0/0", "the host bits as typed do not count"},
      {"64:ff9b::a00:0/104", "nat64 10.0.0.0/8", "a /104 fixes eight IPv4 bits"},
      {"64:ff9b::a00:1/127", "nat64 10.0.0.0/31", "all but one"},
      {"64:ff9b::/95", "", "shorter than the carrier's block"},
      {"64:ff9b:1::/48", "", "local-use, stopping before its /96"},
      {"64:ff9b:1:2::/96", "nat64 0.0.0.0/0", "local-use, a /96 in it"},
      {"2002:c0a8::/32", "6to4 192.168.0.0/16", "6to4: the IPv4 bits start at 16"},
      {"2002:c0a8:100::/40", "6to4 192.168.1.0/24", ""},
      {"2002::/16", "6to4 0.0.0.0/0", "the whole 6to4 block"},
      {"2002::/15", "", "shorter than 6to4's block"},
      {"2002:c0a8:101::/48", "6to4 192.168.1.1", "all 32 bits: one address"},
      {"2002:c0a8:101:5::/64", "6to4 192.168.1.1", "any subnet of a site"},
      {"::ffff:0:0/96", "mapped 0.0.0.0/0", ""},
      {"::ffff:10.0.0.0/104", "mapped 10.0.0.0/8", ""},
      {"::ffff:0:0/95", "", "shorter than the mapped block"},
      {"2001:0:4136:e378:8000:63bf::/96", "teredo 0.0.0.0/0",
       "Teredo, server and port fixed, no client bit"},
      {"2001:0:4136:e378:8000:63bf:3fff:0/112", "teredo 192.0.0.0/16",
       "the fixed inverted bits are the client's highest"},
      {"2001:0:4136:e378:8000:63bf:3f00:0/104", "teredo 192.0.0.0/8", ""},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2/127", "teredo 192.0.2.44/31",
       "the network's clear bit is the client's set one"},
      {"2001:0:4136:e378:8000:6300::/88", "", "Teredo, stopping inside the port"},
      {"2001::/32", "", "Teredo, stopping before the server"},
      {"fe80::5efe:0:0/96", "isatap 0.0.0.0/0", ""},
      {"fe80::200:5efe:c000:200/120", "isatap 192.0.2.0/24", ""},
      {"fe80::5efe:0:0/88", "", "ISATAP, stopping inside the identifier"},
      {"2002:c0a8:101::5efe:a00:0/104", "6to4 192.168.1.1, isatap 10.0.0.0/8", "both"},
      {"2002:c0a8:101::5efe:a00:0/80", "6to4 192.168.1.1", "ISATAP's identifier not fixed"},
      {"::10.0.0.0/104", "compatible 10.0.0.0/8", ""},
      {"::2/127", "compatible 0.0.0.2/31", "just past ::1"},
      {"::/127", "", "holds :: and ::1, which carry nothing"},
      {"::/96", "", "holds :: and ::1"},
      {"2001:db8::/32", "", "carries nothing"},
  };
  for (const CarriedPrefixRow& row : rows) {
    SCOPED_TRACE(std::string(row.prefix) + " (" + row.note + ")");
    const std::string text = row.prefix;
    // Each row must have a '/': without one, substr(slash + 1) would start at 0 and stoi would
    // read the address's own first digits as the length.
    const std::size_t slash = text.find('/');
    EXPECT_EQ(describe(carriedBy(text.substr(0, slash), std::stoi(text.substr(slash + 1)))),
              row.carried);
  }
  EXPECT_EQ(describe(ipconv::allCarriedIpv4(ipconv::Prefix{Ipv4{0x0A000000U}, 8})), "");
}

// ---- Each carrier written out again by its groups, to hold prefixes to.

using ipconv::test::Groups;

// The high group is widened before the shift. Left as a 16-bit value it would be promoted to int,
// and shifting a group such as 0xc000 by 16 would run past int's positive range.
std::uint32_t pair(std::uint16_t high, std::uint16_t low) {
  return (static_cast<std::uint32_t>(high) << 16U) | low;
}

// The IPv4 address that `groups` carry through `kind`, if they do.
std::optional<std::uint32_t> decode(Carrier kind, const Groups& g) {
  // Despite its name this covers five groups, 0 to 4, the first 80 bits. Mapped and compatible
  // addresses share them and differ in group 5, ffff against 0.
  const bool zeros4 = g[0] == 0 && g[1] == 0 && g[2] == 0 && g[3] == 0 && g[4] == 0;
  switch (kind) {
    case Carrier::kMapped:
      return zeros4 && g[5] == 0xffff ? std::optional(pair(g[6], g[7])) : std::nullopt;
    case Carrier::kSixToFour:
      return g[0] == 0x2002 ? std::optional(pair(g[1], g[2])) : std::nullopt;
    case Carrier::kNat64: {
      // The two NAT64 prefixes part at group 2. The well-known one needs groups 2 to 5 zero, a
      // /96, while the local-use one needs only group 2 to be 1, a /48, and leaves groups 3 to 5
      // open. Both are read from the last 32 bits.
      const bool wellKnown = g[2] == 0 && g[3] == 0 && g[4] == 0 && g[5] == 0;
      const bool localUse = g[2] == 1;
      return g[0] == 0x64 && g[1] == 0xff9b && (wellKnown || localUse)
                 ? std::optional(pair(g[6], g[7]))
                 : std::nullopt;
    }
    case Carrier::kTeredo:
      // Teredo stores the client inverted: 3fff:fdd2 becomes c000:022d, which is 192.0.2.45.
      return g[0] == 0x2001 && g[1] == 0 ? std::optional(~pair(g[6], g[7])) : std::nullopt;
    case Carrier::kIsatap:
      return (g[4] == 0 || g[4] == 0x200) && g[5] == 0x5efe ? std::optional(pair(g[6], g[7]))
                                                            : std::nullopt;
    case Carrier::kCompatible:
      // Values 0 and 1 are :: and ::1, the unspecified and loopback addresses, so the first
      // compatible address is ::0.0.0.2.
      return zeros4 && g[5] == 0 && pair(g[6], g[7]) > 1 ? std::optional(pair(g[6], g[7]))
                                                         : std::nullopt;
  }
  return std::nullopt;
}

// `groups` with `ipv4` written where `kind` keeps it.
Groups embed(Carrier kind, Groups groups, std::uint32_t ipv4) {
  // This is the inverse of decode and must use the same places: groups 1 and 2 for 6to4, groups 6
  // and 7 for the rest. The other groups stay as given, so the result is still of that kind only
  // if they already name the carrier.
  const std::size_t at = kind == Carrier::kSixToFour ? 1 : 6;
  const std::uint32_t stored = kind == Carrier::kTeredo ? ~ipv4 : ipv4;
  groups.at(at) = static_cast<std::uint16_t>(stored >> 16U);
  groups.at(at + 1) = static_cast<std::uint16_t>(stored);
  return groups;
}

// The bits that name the carrier, which every address of a carrier prefix
// shares: all before the IPv4 address, but for 6to4 only its /16, the
// subnet and host after the IPv4 address being the site's own.
ipconv::test::U128 carrierBits(Carrier kind) {
  // The shift by 112 keeps the top 16 bits and the shift by 32 the top 96. Two addresses with
  // equal IPv4 but different bits here belong to different carrier prefixes, which is what the
  // test below calls ambiguous.
  return kind == Carrier::kSixToFour ? ipconv::test::kAllOnes128 << 112U
                                     : ipconv::test::kAllOnes128 << 32U;
}

// Random prefixes in and about each carrier's block, their lengths from
// a little short of the block to 128. For each, a window of addresses in
// it (every combination of its six highest free bits and four others) and
// of the IPv4 addresses in what it carries: every address of the prefix
// carries an address of the carried prefix, and every address of that,
// written back into the prefix's network, lies in the prefix and carries
// it. A prefix that carries nothing through a kind must show why in its
// window: an address that carries nothing, or two that carry one IPv4
// address but differ in the bits that name the carrier.
TEST(CarriedIpv4, PrefixesCarryExactlyTheirAddresses) {
  using ipconv::test::U128;
  // The seed is fixed, so a failure comes back on the next run with the same prefixes.
  std::mt19937_64 random(0xca771ed);
  const auto below = [&random](int bound) {
    return static_cast<int>(random() % static_cast<std::uint64_t>(bound));
  };
  // Picks which free bits of a prefix to vary. With firstFree 104 and width 128 the free positions
  // are 23 down to 0: the first loop takes 23 to 18, the second draws four more from all 24. The
  // highest ones matter most, as they lie next to the prefix's end, where a length wrong by one
  // shows.
  const auto windowOf = [&random](int firstFree, int width, int count) {
    // Bit positions, 0 the lowest, among the `width - firstFree` free ones.
    std::vector<int> bits;
    for (int i = 0; i < count && firstFree + i < width; ++i) {
      bits.push_back(width - 1 - firstFree - i);
    }
    // The condition also keeps the modulus above zero: with no free bit, as at /128, neither loop
    // runs and the window is empty. A draw may repeat a position already taken, which costs some
    // variety but no correctness.
    for (int i = 0; i < 4 && firstFree + static_cast<int>(bits.size()) < width; ++i) {
      bits.push_back(static_cast<int>(random() % static_cast<std::uint64_t>(width - firstFree)));
    }
    return bits;
  };
  // Bit i of the mask switches on position bits[i]. The bits are joined by OR, not added, so a
  // position that is in the list twice still gives a valid value.
  const auto combination = [](const std::vector<int>& bits, unsigned mask) {
    U128 value = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
      if (((mask >> i) & 1U) != 0) {
        value |= U128{1} << static_cast<unsigned>(bits[i]);
      }
    }
    return value;
  };
  for (const Carrier kind : {Carrier::kMapped, Carrier::kSixToFour, Carrier::kNat64,
                             Carrier::kTeredo, Carrier::kIsatap, Carrier::kCompatible}) {
    for (int round = 0; round < 400; ++round) {
      Groups g = ipconv::test::groupsOf((U128{random()} << 64U) | random());
      int block = 0;
      // Sets the groups that put the address in the carrier's block and leaves the others random.
      // `block` is the length around which the prefix lengths are then drawn.
      switch (kind) {
        case Carrier::kMapped:
          g = {0, 0, 0, 0, 0, 0xffff, g[6], g[7]};
          block = 96;
          break;
        case Carrier::kSixToFour:
          g[0] = 0x2002;
          block = 16;
          break;
        case Carrier::kNat64:
          if (below(2) == 0) {
            g = {0x64, 0xff9b, 0, 0, 0, 0, g[6], g[7]};
            block = 96;
          } else {
            // The block is 48 although the IPv4 address starts at 96, so lengths from 44 up are
            // drawn, and those below 96 must carry nothing.
            g[0] = 0x64, g[1] = 0xff9b, g[2] = 1;
            block = 48;
          }
          break;
        case Carrier::kTeredo:
          g[0] = 0x2001, g[1] = 0;
          block = 32;
          break;
        case Carrier::kIsatap:
          // The identifier takes bits 64 to 95, so starting from 64 also draws prefixes that stop
          // inside it. The 64 bits before it stay random, as ISATAP may stand under any prefix.
          g[4] = below(2) == 0 ? 0 : 0x200, g[5] = 0x5efe;
          block = 64;
          break;
        case Carrier::kCompatible:
          // With group 6 zero in half the rounds, long prefixes such as ::/112, which hold :: and
          // ::1 and so carry nothing, come up often enough to be tested.
          g = {0, 0, 0, 0, 0, 0, below(2) == 0 ? std::uint16_t{0} : g[6], g[7]};
          block = 96;
          break;
      }
      // The length runs from block - 4 to 128 inclusive: for a block of 96, below(37) gives 0 to
      // 36, hence 92 to 128.
      const int length = block - 4 + below(128 - block + 5);
      // Length 0 has its own branch because shifting a 128-bit value by 128 is undefined.
      // Otherwise a /104 gives 1 << 24 less 1, the low 24 bits.
      const U128 hostBits = length == 0 ? ipconv::test::kAllOnes128
                                        : (U128{1} << static_cast<unsigned>(128 - length)) - 1;
      const U128 network = ipconv::test::valueOf(g) & ~hostBits;
      const auto inPrefix = [&](U128 value) { return (value & ~hostBits) == network; };
      const std::string text = ipconv::test::inetIpv6Text(ipconv::test::groupsOf(network));
      SCOPED_TRACE(text + "/" + std::to_string(length));

      std::optional<ipconv::CarriedIpv4> found;
      // A random prefix may carry through a second kind as well, such as ISATAP under 6to4, so
      // only the entry of the kind under test is kept and the others are passed over.
      for (const ipconv::CarriedIpv4& carried : carriedBy(text, length)) {
        if (carried.carrier == kind) {
          found = carried;
        }
      }
      const std::vector<int> window = windowOf(length, 128, 6);
      std::vector<std::pair<std::uint32_t, U128>> seen;  // IPv4 carried, carrier bits
      bool refused = false;
      bool ambiguous = false;
      // The window has at most ten bits, so at most 1024 addresses are tried. Mask 0 is the
      // network address itself, and for a /128 it is the only one.
      for (unsigned mask = 0; mask < (1U << window.size()); ++mask) {
        const U128 address = network | combination(window, mask);
        const auto ipv4 = decode(kind, ipconv::test::groupsOf(address));
        if (!ipv4) {
          refused = true;
          // If the library found a carried prefix, every address of the window must decode. One
          // that does not is allowed only when nothing was found, and is then the reason for it.
          ASSERT_FALSE(found.has_value()) << "an address carries nothing";
          continue;
        }
        if (found) {
          // Length 0 is set apart because a shift by 32 is undefined for a 32-bit value. For
          // length 8 the shift is 24, which gives the mask 0xFF000000, and for 32 it is 0, which
          // gives all ones.
          const std::uint32_t mask32 =
              found->length == 0 ? 0 : ~((std::uint32_t{1} << (32 - found->length)) - 1U);
          ASSERT_EQ(*ipv4 & mask32, found->address.bits) << "an address outside the carried";
        }
        for (const auto& [other, bits] : seen) {
          // Compares with the addresses seen so far. In a local-use NAT64 /48, for example, two
          // addresses may end in the same 32 bits and differ in group 3, so the prefix is not one
          // carrier's and must carry nothing.
          ambiguous = ambiguous || (other == *ipv4 && bits != (address & carrierBits(kind)));
        }
        seen.emplace_back(*ipv4, address & carrierBits(kind));
      }
      if (!found) {
        // The check in the other direction: without it a library that never found anything would
        // pass.
        EXPECT_TRUE(refused || ambiguous) << "carries nothing, yet its window is one carrier";
        continue;
      }
      const std::vector<int> ipv4Window = windowOf(found->length, 32, 6);
      for (unsigned mask = 0; mask < (1U << ipv4Window.size()); ++mask) {
        // The window's positions are below 32, so the cast drops nothing, and the carried address
        // must have its own host bits clear for the OR to give an address inside it.
        const auto ipv4 =
            found->address.bits | static_cast<std::uint32_t>(combination(ipv4Window, mask));
        const Groups back = embed(kind, ipconv::test::groupsOf(network), ipv4);
        // Catches a carried prefix that is too wide: an IPv4 address outside what the IPv6 prefix
        // fixes would change a fixed bit when written back. For Teredo, embed inverts it first, so
        // it is compared in stored form.
        ASSERT_TRUE(inPrefix(ipconv::test::valueOf(back))) << quad(Ipv4{ipv4});
        ASSERT_EQ(decode(kind, back), ipv4);
      }
    }
  }
}

TEST(CarriedIpv4, TeredoServerAndPortOfRfc4380sExample) {
  const auto all = carriedBy("2001:0:4136:e378:8000:63bf:3fff:fdd2");
  ASSERT_EQ(all.size(), 1U);
  const ipconv::CarriedIpv4* carried = &all.front();
  EXPECT_EQ(quad(carried->teredoServer), "65.54.227.120");
  EXPECT_EQ(carried->teredoPort, 40000);
  EXPECT_EQ(quad(carried->address), "192.0.2.45");
}

// Compose Teredo addresses group by group as a relay would, the client's
// port and address inverted, write them with the C library, and find
// every field back.
TEST(CarriedIpv4, TeredoFieldsComeBackFromTheirInvertedForm) {
  std::mt19937_64 random(0x7e7ed0);
  for (int i = 0; i < 20000; ++i) {
    const auto server = static_cast<std::uint32_t>(random());
    const auto client = static_cast<std::uint32_t>(random());
    const auto port = static_cast<std::uint16_t>(random());
    const auto flags = static_cast<std::uint16_t>(random());
    const auto high = [](std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16U); };
    const auto low = [](std::uint32_t value) { return static_cast<std::uint16_t>(value); };
    // The groups are prefix, server, flags, port, client. The inverted port needs its cast because
    // ~ promotes it to int, which a braced list of 16-bit groups does not take.
    const std::string text = ipconv::test::inetIpv6Text({0x2001, 0, high(server), low(server),
                                                         flags, static_cast<std::uint16_t>(~port),
                                                         high(~client), low(~client)});
    const auto all = carriedBy(text);
    // Asks for at least one entry, not exactly one: random flags of 0 or 0x200 with port 41217,
    // stored as 5efe, would form an ISATAP identifier too. The Teredo entry comes first in that
    // case, so front() is still the right one.
    ASSERT_FALSE(all.empty()) << text;
    const ipconv::CarriedIpv4* carried = &all.front();
    ASSERT_EQ(carried->carrier, Carrier::kTeredo) << text;
    ASSERT_EQ(carried->teredoServer.bits, server) << text;
    ASSERT_EQ(carried->address.bits, client) << text;
    ASSERT_EQ(carried->teredoPort, port) << text;
  }
}

// ---- Zone indexes.

struct ZonedRow {
  const char* text;
  const char* prefix;  // as appendPrefix writes it
  bool hasLength;
  const char* zone;
  const char* note;
};

TEST(ZonedPrefix, ReadsTheZoneBetweenAddressAndLength) {
  const std::vector<ZonedRow> rows = {
      {"fe80::1%eth0", "fe80::1/128", false, "eth0", "an interface name"},
      {"fe80::1%2", "fe80::1/128", false, "2", "an interface number"},
      {"fe80::1%eth0/64", "fe80::1/64", true, "eth0", "a prefix, the zone before the '/'"},
      {"::ffff:1.2.3.4%x", "::ffff:1.2.3.4/128", false, "x", "after a dotted quad"},
      {"fe80::%en0.1_a-b~", "fe80::/128", false, "en0.1_a-b~", "after '::'; punctuation kept"},
      {"10.0.0.1", "10.0.0.1/32", false, "", "no zone: an address"},
      {"10.0.0.1/8", "10.0.0.1/8", true, "", "no zone: a prefix"},
      {"2001:db8::/32", "2001:db8::/32", true, "", "no zone: an IPv6 prefix"},
  };
  for (const ZonedRow& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " (" + row.note + ")");
    const auto zoned = ipconv::readZonedPrefix(row.text);
    // Must be an ASSERT, as the lines after it take value(), which exists only if the reading
    // succeeded.
    ASSERT_TRUE(zoned.ok()) << zoned.refusal().message;
    EXPECT_EQ(ipconv::textOf(ipconv::appendPrefix, zoned.value().prefix), row.prefix);
    EXPECT_EQ(zoned.value().hasLength, row.hasLength);
    EXPECT_EQ(zoned.value().zone, row.zone);
  }
}

TEST(ZonedPrefix, RefusesEachFaultWhereItStands) {
  namespace message = ipconv::message;
  // The number is the 1-based place of the fault, one past the end when something is missing
  // there: "fe80::1%" has eight characters and is refused at 9. A length too large is reported at
  // its first digit, 14 in "fe80::1%eth0/129". Where two things are wrong the address comes first,
  // so "1.2.3%eth0" is refused for its missing byte and not for the zone.
  ipconv::test::expectRefusals(
      ipconv::readZonedPrefix,
      {
          {"1.2.3.4%eth0", message::kZoneOnIpv4, 8, "IPv4 has no zones"},
          {"1.2.3%eth0", message::kTooFewBytes, 6, "the address first"},
          {"fe80::1%", message::kNoZone, 9, "nothing after '%'"},
          {"fe80::1%/64", message::kNoZone, 9, "nothing before '/'"},
          {"fe80::1%a b", message::kUnexpected, 10, "a blank"},
          {"fe80::1%a%b", message::kUnexpected, 10, "a second '%'"},
          {"fe80::1%a\x01", message::kUnexpected, 10, "a control byte"},
          {"fe80::1%a\xc3\xa9", message::kUnexpected, 10, "not ASCII"},
          {"fe80::1%eth0/", message::kNoLength, 14, "no length"},
          {"fe80::1%eth0/129", message::kLengthAbove128, 14, "too long"},
          {"fe80::g%eth0", message::kExpectedGroup, 7, "the address's fault"},
      });
}

// Every other reading names a zone index where it finds one, whatever
// part of the address it stops.
TEST(ZonedPrefix, TheOtherReadingsRefuseAZoneByName) {
  namespace message = ipconv::message;
  const auto readIpv6 = [](std::string_view text) { return ipconv::readIpv6(text); };
  // The refusal points at the '%' itself, and the rows reach it from the different states of the
  // reader: after a group, after "::", after a dotted quad, and after the eighth group, where the
  // address is already complete.
  ipconv::test::expectRefusals(readIpv6,
                               {
                                   {"fe80::1%eth0", message::kZoneIndex, 8, "after a group"},
                                   {"fe80::%eth0", message::kZoneIndex, 7, "after '::'"},
                                   {"::ffff:1.2.3.4%1", message::kZoneIndex, 15, "after a quad"},
                                   {"1:2:3:4:5:6:7:8%1", message::kZoneIndex, 16, "after 8 groups"},
                               });
  const auto readPrefix = [](std::string_view text) { return ipconv::readPrefix(text); };
  // The zone is refused before the length is looked at, although "/64" is valid here. Only
  // readZonedPrefix takes this text.
  ipconv::test::expectRefusals(
      readPrefix, {{"fe80::1%eth0/64", message::kZoneIndex, 8, "a prefix with a zone"}});
}

}  // namespace
