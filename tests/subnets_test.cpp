// Networks cut up: subnets of a length (streamed, stopped early, at the
// ends of the space), parts, plans of subnets for host counts against a
// slow placement that tries every aligned place in turn, the address lines
// against the plain writer, and the neighbouring prefixes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "address/address.h"
#include "address/messages.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/uint128.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "refusal_table.h"
#include "sets/subnets.h"

namespace {

using ipconv::Address;
using ipconv::Family;
using ipconv::Prefix;
using ipconv::Range;
using ipconv::Uint128;
using ipconv::test::RefusalRow;

// Gives a prefix as address, slash and length, the form that the expected strings of these tests
// are written in.
std::string text(const Prefix& prefix) { return ipconv::textOf(ipconv::appendPrefix, prefix); }

// For literals that are known to read well: the result is unwrapped without a check, so refused
// input belongs in the refusal tables instead.
Prefix prefixOf(const char* value) { return ipconv::readPrefix(value).value(); }

// Counts are compared as text because an AddressCount reaches 2^128, one more than a Uint128 can
// hold; the two whole IPv6 spaces in NamedPlans need that value.
std::string countText(ipconv::AddressCount count) {
  std::string out;
  ipconv::appendCount(out, count);
  return out;
}

// The subnets' texts, at most `limit` of them.
std::vector<std::string> subnets(const char* prefix, int length, std::size_t limit = 64) {
  std::vector<std::string> out;
  // The callback answers whether to go on. The limit is tested after the push, so the subnet that
  // reaches it is still kept, and "::/0" cut to /64 with a limit of 3 gives three texts instead of
  // 2^64.
  ipconv::forEachSubnet(prefixOf(prefix), length, [&](const Prefix& subnet) {
    out.push_back(text(subnet));
    return out.size() < limit;
  });
  return out;
}

TEST(Split, SubnetsInOrder) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(subnets("192.168.1.77/24", 26),
            (Texts{"192.168.1.0/26", "192.168.1.64/26", "192.168.1.128/26", "192.168.1.192/26"}))
      << "host bits of the prefix ignored";
  EXPECT_EQ(subnets("255.255.255.252/30", 32), (Texts{"255.255.255.252/32", "255.255.255.253/32",
                                                      "255.255.255.254/32", "255.255.255.255/32"}))
      << "stops at the last address, with nothing after it";
  EXPECT_EQ(subnets("::/0", 1), (Texts{"::/1", "8000::/1"}));
  EXPECT_EQ(subnets("::/0", 0), (Texts{"::/0"})) << "a step of 2^128";
  EXPECT_EQ(subnets("0.0.0.0/0", 0), (Texts{"0.0.0.0/0"}));
  EXPECT_EQ(subnets("10.0.0.0/8", 8), (Texts{"10.0.0.0/8"}));
  // The IPv6 form of the same end: the address after the last /127 would be 2^128, which no
  // Uint128 holds, so the walk has to stop on the last subnet and not on a start beyond it.
  EXPECT_EQ(subnets("ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffc/126", 127),
            (Texts{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffc/127",
                   "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe/127"}));
  EXPECT_EQ(subnets("::/0", 64, 3), (Texts{"::/64", "0:0:0:1::/64", "0:0:0:2::/64"}))
      << "2^64 subnets, stopped after three";
}

// Every prefix length of an address at each end of the space and in the
// middle, cut to every length up to 12 bits longer: 2^k subnets that
// follow each other without a gap from the prefix's first address to its
// last.
TEST(Split, EveryLengthTilesThePrefix) {
  for (const char* address : {"0.0.0.0", "255.255.255.255", "172.20.99.1",
                              "::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "2001:db8::1"}) {
    const Address base = ipconv::readAddress(address).value();
    for (int length = 0; length <= base.width(); ++length) {
      const Prefix prefix{base, length};
      // Twelve extra bits bound the work at 4096 subnets for each pair of lengths; the smaller
      // bound is the family's width.
      for (int sub = length; sub <= std::min(base.width(), length + 12); ++sub) {
        SCOPED_TRACE(text(prefix) + " into /" + std::to_string(sub));
        std::size_t count = 0;
        // The start that the next subnet must have. Each callback compares it and then moves it to
        // one past the subnet's end, so a gap, an overlap or a wrong order shows at the first
        // subnet out of place.
        Uint128 next = prefix.network().bits;
        bool reachedEnd = false;
        const bool whole = ipconv::forEachSubnet(prefix, sub, [&](const Prefix& subnet) {
          EXPECT_EQ(subnet.length, sub);
          EXPECT_TRUE(subnet.address.bits == next);
          EXPECT_TRUE(subnet.network() == subnet.address);
          // Overwritten for each subnet, so what remains after the walk speaks of the final one:
          // it must end where the prefix ends.
          reachedEnd = subnet.last() == prefix.last();
          // At the end of the IPv6 space this wraps to 0, which does no harm because no subnet
          // follows to be compared with it.
          next = subnet.last().bits + 1;
          ++count;
          return true;
        });
        EXPECT_TRUE(whole);
        EXPECT_TRUE(reachedEnd);
        // Each added bit doubles the number: a /24 cut to /26 gives 1 << 2 = 4, and equal lengths
        // give 1, the prefix itself.
        EXPECT_EQ(count, std::size_t{1} << static_cast<unsigned>(sub - length));
      }
    }
  }
}

TEST(Split, LengthsAndParts) {
  const Prefix slash24 = prefixOf("10.1.2.0/24");
  EXPECT_EQ(ipconv::readSubnetLength("26", slash24).value(), 26);
  EXPECT_EQ(ipconv::readSubnetLength("24", slash24).value(), 24);
  // The length grows by the base-two logarithm of the parts: 4 parts add 2 bits to /24 and make
  // /26, while 256 add 8 and reach /32, the most an IPv4 /24 allows.
  EXPECT_EQ(ipconv::readPartsLength("4", slash24).value(), 26);
  EXPECT_EQ(ipconv::readPartsLength("1", slash24).value(), 24);
  EXPECT_EQ(ipconv::readPartsLength("256", slash24).value(), 32);
  // Counts may be written in hexadecimal: 0x10000 is 2^16, so ::/0 becomes /16.
  EXPECT_EQ(ipconv::readPartsLength("0x10000", prefixOf("::/0")).value(), 16);
  const auto length = [&slash24](std::string_view value) {
    return ipconv::readSubnetLength(value, slash24);
  };
  // The number in each row is the place of the refusal, counted from 1, with 0 where the value as
  // a whole is refused.
  ipconv::test::expectRefusals(length, {
                                           {"23", ipconv::message::kSubnetShorter, 0, "shorter"},
                                           {"33", ipconv::message::kLengthAbove32, 1, "too long"},
                                           {"", ipconv::message::kEmpty, 0, "empty"},
                                       });
  const auto parts = [&slash24](std::string_view value) {
    return ipconv::readPartsLength(value, slash24);
  };
  ipconv::test::expectRefusals(
      parts, {
                 {"0", ipconv::message::kPartsNotPowerOfTwo, 0, "no parts"},
                 {"3", ipconv::message::kPartsNotPowerOfTwo, 0, "not a power of two"},
                 {"257", ipconv::message::kPartsNotPowerOfTwo, 0, "one above a power"},
                 {"512", ipconv::message::kTooManyParts, 0, "parts smaller than an address"},
                 {"4x", ipconv::message::kNotDecimalDigit, 2, "not a number"},
             });
}

// ---- Plans of subnets for host counts.

// The slow way: subnets taken largest first (equals in the list's order),
// each at the lowest aligned place inside the prefix where it overlaps
// none taken before, its size the smallest power of two whose hostRange()
// holds the count.
struct SlowPlan {
  // In address order, and empty when the plan does not fit.
  std::vector<ipconv::PlacedSubnet> subnets;
  bool fits = true;
  Uint128 missing = 0;  // the windows here are small enough for a Uint128
};

// Returns how many host bits the count needs, trying sizes upwards from a single address. In IPv4,
// 2 hosts give 1 (a /31), but 3 give 3: a /30 has only two usable addresses, so a /29 is the first
// that holds them. In IPv6 the same 3 hosts give 2.
int slowHostBits(Uint128 hosts, const Prefix& within) {
  const int width = within.address.width();
  for (int bits = 0; bits <= width; ++bits) {
    const Range usable = ipconv::hostRange(Prefix{within.address, width - bits});
    if (usable.last.bits - usable.first.bits + 1 >= hosts) {
      return bits;
    }
  }
  // No prefix of the family holds the count. The value is larger than the host bits of any window,
  // so slowPlan() takes it as not fitting.
  return width + 1;
}

SlowPlan slowPlan(const Prefix& within, const std::vector<Uint128>& hosts) {
  // Positions are sorted instead of counts, so that each placed subnet can still name its place in
  // the caller's list.
  std::vector<std::size_t> order(hosts.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  // The order goes by block size, not by count: 70 and 100 IPv4 hosts both need 7 bits, so they
  // are equals and the stable sort leaves them as listed. An unstable sort could swap their places
  // and make the comparison fail.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return slowHostBits(hosts[a], within) > slowHostBits(hosts[b], within);
  });
  SlowPlan plan;
  const Range space = ipconv::rangeOf(within);
  Uint128 needed = 0;
  for (const std::size_t index : order) {
    const int bits = slowHostBits(hosts[index], within);
    // Added before the test for room, so that counts met after the plan has failed are still
    // included in what is missing.
    needed += Uint128{1} << static_cast<unsigned>(bits);
    // The first failure settles the whole plan: later counts are only summed, even if they would
    // fit by themselves.
    if (!plan.fits || bits > within.address.width() - within.length) {
      plan.fits = false;
      continue;
    }
    bool placed = false;
    const Uint128 size = Uint128{1} << static_cast<unsigned>(bits);
    // By offset into the prefix: past its last place, an address would
    // wrap around the end of the space.
    const Uint128 span = space.last.bits - space.first.bits;
    // Steps of the block's own size keep each start aligned, since the prefix itself begins on a
    // multiple of any block that fits in it. In a /24 the span is 255, so a block of 64 is tried
    // at 0, 64, 128 and 192; the last ends exactly at 255.
    for (Uint128 offset = 0; offset + size - 1 <= span; offset += size) {
      const Uint128 start = space.first.bits + offset;
      const bool free = std::none_of(plan.subnets.begin(), plan.subnets.end(), [&](const auto& p) {
        const Range taken = ipconv::rangeOf(p.prefix);
        // Two inclusive ranges are apart only if one ends before the other begins.
        return !(start + size - 1 < taken.first.bits || taken.last.bits < start);
      });
      if (free) {
        const Prefix subnet{{within.address.family, start}, within.address.width() - bits};
        plan.subnets.push_back({subnet, hosts[index], index});
        placed = true;
        break;
      }
    }
    plan.fits = placed;
  }
  if (!plan.fits) {
    plan.subnets.clear();
    // The addresses needed less those the window has: 254 hosts and 1 host in a /24 need 256 + 1,
    // so 1 is missing. The result is above zero because blocks placed largest first leave no
    // holes, and placement fails only when the sum exceeds the window.
    plan.missing = needed - (space.last.bits - space.first.bits + 1);
  }
  std::sort(plan.subnets.begin(), plan.subnets.end(),
            [](const auto& a, const auto& b) { return a.prefix.address < b.prefix.address; });
  return plan;
}

// One line for each subnet: prefix, host count and "#" with the zero-based position in the list
// asked for. The count is narrowed to 64 bits for std::to_string, which is enough for the plans
// printed here.
std::string planText(const std::vector<ipconv::PlacedSubnet>& subnets) {
  std::string out;
  for (const ipconv::PlacedSubnet& subnet : subnets) {
    out += text(subnet.prefix) + " " + std::to_string(static_cast<std::uint64_t>(subnet.hosts)) +
           " #" + std::to_string(subnet.index) + "\n";
  }
  return out;
}

TEST(HostPlan, MatchesTheSlowPlacement) {
  // A fixed seed gives the same cases on each run, so a failure can be repeated.
  std::mt19937_64 random(31);
  const std::vector<const char*> spaces = {"192.168.0.0/22", "255.255.255.0/24", "0.0.0.0/26",
                                           "2001:db8::/118",
                                           "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ff00/120"};
  for (const char* space : spaces) {
    const Prefix within = prefixOf(space);
    const int hostBits = within.address.width() - within.length;
    for (int round = 0; round < 400; ++round) {
      std::vector<Uint128> hosts(1 + random() % 8);
      for (Uint128& count : hosts) {
        // Mostly small, now and then near the whole prefix, 1 and 2 often.
        const auto bits = static_cast<unsigned>(random() % static_cast<unsigned>(hostBits + 1));
        // Drawing the number of bits first gives small and large blocks equal chances. With 0 bits
        // the count is 1; with 10, in a /22, it can reach 1024, more than the 1022 usable
        // addresses, so plans that cannot fit come up too.
        count = 1 + random() % (std::uint64_t{1} << bits);
      }
      std::string written;
      for (const Uint128 count : hosts) {
        written += std::to_string(static_cast<std::uint64_t>(count)) + ",";
      }
      SCOPED_TRACE(std::string(space) + " " + written);
      const ipconv::SubnetPlan plan = ipconv::planSubnets(within, hosts);
      const SlowPlan slow = slowPlan(within, hosts);
      ASSERT_EQ(plan.fits(), slow.fits);
      EXPECT_EQ(planText(plan.subnets), planText(slow.subnets));
      EXPECT_EQ(countText(plan.missing), countText(ipconv::AddressCount{slow.missing}));
      // A check that does not lean on slowHostBits(): the usable range of each subnet must hold
      // its hosts. Nothing is checked for a plan that does not fit, as its list is empty.
      for (const ipconv::PlacedSubnet& subnet : plan.subnets) {
        const Range usable = ipconv::hostRange(subnet.prefix);
        EXPECT_TRUE(usable.last.bits - usable.first.bits + 1 >= subnet.hosts) << "too small";
      }
    }
  }
}

TEST(HostPlan, NamedPlans) {
  const auto plan = [](const char* within, const std::vector<Uint128>& hosts) {
    const ipconv::SubnetPlan result = ipconv::planSubnets(prefixOf(within), hosts);
    return result.fits() ? planText(result.subnets) : "missing " + countText(result.missing);
  };
  // In IPv4, 100 hosts need a /25 (126 usable), 50 a /26 (62) and 20 a /27 (30), while 2 and 1
  // take a /31 and a /32. Laid out in that order they follow each other without a gap, and the
  // numbers after "#" point back to the unsorted list.
  EXPECT_EQ(plan("192.168.1.0/24", {20, 100, 2, 50, 1}),
            "192.168.1.0/25 100 #1\n"
            "192.168.1.128/26 50 #3\n"
            "192.168.1.192/27 20 #0\n"
            "192.168.1.224/31 2 #2\n"
            "192.168.1.226/32 1 #4\n");
  EXPECT_EQ(plan("10.0.0.0/30", {2, 2}), "10.0.0.0/31 2 #0\n10.0.0.2/31 2 #1\n")
      << "a /31 holds two hosts";
  // A /29 has 8 addresses and the window 4, so 4 are missing.
  EXPECT_EQ(plan("10.0.0.0/30", {3}), "missing 4") << "three hosts need a /29";
  EXPECT_EQ(plan("10.0.0.0/24", {254, 1}), "missing 1");
  EXPECT_EQ(plan("0.0.0.0/0", {4294967294U}), "0.0.0.0/0 4294967294 #0\n");
  EXPECT_EQ(plan("0.0.0.0/0", {4294967295U}), "missing 4294967296")
      << "more hosts than any IPv4 prefix holds";
  // Each count takes 2^128 addresses, so the sum is 2^129 and the part missing is 2^128: both are
  // beyond a Uint128, and the plan has to carry them without wrapping.
  EXPECT_EQ(plan("::/0", {ipconv::kUint128Max, ipconv::kUint128Max}),
            "missing 340282366920938463463374607431768211456")
      << "two whole spaces asked of one";
  EXPECT_EQ(plan("2001:db8::/64", {3, 1}), "2001:db8::/126 3 #0\n2001:db8::4/128 1 #1\n")
      << "every IPv6 address a host";
}

TEST(HostPlan, HostCountRefusals) {
  EXPECT_EQ(ipconv::readHostCounts("100,50,0x10").value(), (std::vector<Uint128>{100, 50, 16}));
  // Places count from the start of the whole list, not of the item: the x of "10,2x" is character
  // 5. For "5," the place is 3, just past the end, where a count should have begun.
  ipconv::test::expectRefusals(
      ipconv::readHostCounts,
      {
          {"", ipconv::message::kEmpty, 0, "nothing"},
          {"10,,2", ipconv::message::kNoHostCount, 4, "two commas"},
          {",5", ipconv::message::kNoHostCount, 1, "a comma first"},
          {"5,", ipconv::message::kNoHostCount, 3, "a comma last"},
          {"10,0", ipconv::message::kZeroHosts, 4, "no hosts"},
          {"10,2x", ipconv::message::kNotDecimalDigit, 5, "not a number, placed in the list"},
          {"10, 2", ipconv::message::kNotDecimalDigit, 4, "a blank"},
      });
}

// ---- Every address.

std::string plainLines(const Range& range) {
  std::string out;
  ipconv::forEachAddress(range, [&out](const Address& address) {
    ipconv::appendAddress(out, address);
    out += '\n';
    return true;
  });
  return out;
}

// Collects the text of an AddressLines in pieces. The object remembers where it stopped, so
// clearing the buffer between calls loses nothing; the call that returns false may still have
// written lines, which is why they are added before the loop ends.
std::string fastLines(const Range& range, std::size_t fill) {
  std::string all;
  std::string buffer;
  ipconv::AddressLines lines(range);
  bool more = true;
  while (more) {
    more = lines.appendTo(buffer, fill);
    all += buffer;
    buffer.clear();
  }
  return all;
}

// The lines, whatever the size of the buffer asked for, are the plain
// writer's: across blocks of 256, at bytes of one to three digits, up to
// the last address of each family.
TEST(Hosts, LinesAreThePlainWritersText) {
  std::mt19937_64 random(5);
  std::vector<Range> ranges = {
      ipconv::readAddressRange("0.0.0.0/22").value(),
      ipconv::readAddressRange("255.255.254.250-255.255.255.255").value(),
      ipconv::readAddressRange("9.99.255.0-9.100.1.7").value(),
      ipconv::readAddressRange("192.168.1.77").value(),
      ipconv::readAddressRange("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ff00/120").value(),
      ipconv::readAddressRange("::ffff:1.2.3.0-::ffff:1.2.3.9").value(),
  };
  for (int round = 0; round < 40; ++round) {
    const auto first = static_cast<std::uint32_t>(random());
    const auto span = static_cast<std::uint32_t>(random() % 3000);
    // Stops at the last IPv4 address instead of wrapping to a range whose end lies before its
    // start: from 0xFFFFFFF0 with a span of 100, last becomes 0xFFFFFFFF. The test subtracts,
    // since the sum itself could overflow 32 bits.
    const std::uint32_t last = first > 0xFFFFFFFFU - span ? 0xFFFFFFFFU : first + span;
    ranges.push_back({ipconv::Ipv4{first}, ipconv::Ipv4{last}});
  }
  for (const Range& range : ranges) {
    SCOPED_TRACE(ipconv::textOf(ipconv::appendRange, range));
    const std::string expected = plainLines(range);
    // The smallest fill forces the most stops and resumptions, and the largest takes many lines in
    // one call; the text must not depend on it.
    for (const std::size_t fill : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 16U}) {
      ASSERT_EQ(fastLines(range, fill), expected) << "fill " << fill;
    }
  }
}

TEST(Hosts, StopEarlyAndUsable) {
  std::vector<std::string> first;
  const bool whole = ipconv::forEachAddress(
      ipconv::readAddressRange("::/0").value(), [&first](const Address& address) {
        first.push_back(ipconv::textOf(ipconv::appendAddress, address));
        return first.size() < 3;
      });
  EXPECT_FALSE(whole);
  EXPECT_EQ(first, (std::vector<std::string>{"::", "::1", "::2"}));

  std::string buffer;
  ipconv::AddressLines lines(ipconv::readAddressRange("::/0").value());
  // Called once and not through fastLines(), which would try to write all 2^128 lines. Two lines
  // make 7 characters, short of the 10 asked for, so a third is written and the buffer ends at 11:
  // lines are kept whole.
  EXPECT_TRUE(lines.appendTo(buffer, 10));
  EXPECT_EQ(buffer, "::\n::1\n::2\n") << "a buffer's worth at a time, never the space";

  // The usable range of a /29 leaves out its first and last address, .0 and .7, whereas the /31
  // below keeps both of its two.
  EXPECT_EQ(fastLines(ipconv::hostRange(prefixOf("10.0.0.0/29")), 1 << 16),
            "10.0.0.1\n10.0.0.2\n10.0.0.3\n10.0.0.4\n10.0.0.5\n10.0.0.6\n");
  EXPECT_EQ(fastLines(ipconv::hostRange(prefixOf("10.0.0.6/31")), 1 << 16), "10.0.0.6\n10.0.0.7\n");
}

// ---- Neighbours.

TEST(Neighbours, PreviousNextAndParent) {
  // An empty string stands for no such prefix: nothing before the first or after the last of the
  // space, and no parent for length 0.
  struct Row {
    const char* prefix;
    const char* previous;
    const char* next;
    const char* parent;
  };
  const std::vector<Row> rows = {
      {"10.1.2.77/24", "10.1.1.0/24", "10.1.3.0/24", "10.1.2.0/23"},
      {"10.1.3.0/24", "10.1.2.0/24", "10.1.4.0/24", "10.1.2.0/23"},
      {"0.0.0.0/8", "", "1.0.0.0/8", "0.0.0.0/7"},
      {"255.0.0.0/8", "254.0.0.0/8", "", "254.0.0.0/7"},
      {"255.255.255.255/32", "255.255.255.254/32", "", "255.255.255.254/31"},
      {"0.0.0.0/0", "", "", ""},
      {"128.0.0.0/1", "0.0.0.0/1", "", "0.0.0.0/0"},
      {"::/0", "", "", ""},
      {"::/128", "", "::1/128", "::/127"},
      {"2001:db8:0:1::/64", "2001:db8::/64", "2001:db8:0:2::/64", "2001:db8::/63"},
      {"ffff:ffff:ffff:ffff::/64", "ffff:ffff:ffff:fffe::/64", "", "ffff:ffff:ffff:fffe::/63"},
  };
  const auto show = [](const std::optional<Prefix>& prefix) {
    return prefix ? text(*prefix) : std::string();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prefix);
    const Prefix prefix = prefixOf(row.prefix);
    EXPECT_EQ(show(ipconv::previousPrefix(prefix)), row.previous);
    EXPECT_EQ(show(ipconv::nextPrefix(prefix)), row.next);
    EXPECT_EQ(show(ipconv::parentPrefix(prefix)), row.parent);
  }
}

}  // namespace
