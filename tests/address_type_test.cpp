// The registered type of an address or prefix: the table against the
// registries' rows typed out again here as text, hand-picked cases with
// their expected names written out, and every block's edges and random
// prefixes against a model that knows nothing of typeOf()'s scan. The
// model cuts a prefix at every block boundary inside it, takes each
// piece's longest match by scanning the text rows, and calls the prefix
// Mixed when its pieces do not share one match.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "case_table.h"
#include "convert/address_convert.h"
#include "gtest/gtest.h"

namespace {

using ipconv::Address;
using ipconv::Family;
using ipconv::Prefix;
using ipconv::Range;
using ipconv::Reach;
using ipconv::SpecialBlock;
using ipconv::Uint128;
using ipconv::test::accepted;

// The registries' rows as they read there, the paired NAT64/DNS64 row
// split in two, the multicast blocks in address order.
struct TextRow {
  const char* block;
  const char* name;
  const char* rfc;
  const char* global;  // the registry's word: "yes", "no", "N/A", ...
};
const std::vector<TextRow> kRegistry = {
    {"0.0.0.0/8", "This network", "RFC 791", "no"},
    {"0.0.0.0/32", "This host on this network", "RFC 1122", "no"},
    {"10.0.0.0/8", "Private-Use", "RFC 1918", "no"},
    {"100.64.0.0/10", "Shared Address Space", "RFC 6598", "no"},
    {"127.0.0.0/8", "Loopback", "RFC 1122", "no"},
    {"169.254.0.0/16", "Link Local", "RFC 3927", "no"},
    {"172.16.0.0/12", "Private-Use", "RFC 1918", "no"},
    {"192.0.0.0/24", "IETF Protocol Assignments", "RFC 6890", "no"},
    {"192.0.0.0/29", "IPv4 Service Continuity Prefix", "RFC 7335", "no"},
    {"192.0.0.8/32", "IPv4 dummy address", "RFC 7600", "no"},
    {"192.0.0.9/32", "Port Control Protocol Anycast", "RFC 7723", "yes"},
    {"192.0.0.10/32", "Traversal Using Relays around NAT Anycast", "RFC 8155", "yes"},
    {"192.0.0.170/32", "NAT64/DNS64 Discovery", "RFC 8880", "no"},
    {"192.0.0.171/32", "NAT64/DNS64 Discovery", "RFC 8880", "no"},
    {"192.0.2.0/24", "Documentation (TEST-NET-1)", "RFC 5737", "no"},
    {"192.31.196.0/24", "AS112-v4", "RFC 7535", "yes"},
    {"192.52.193.0/24", "AMT", "RFC 7450", "yes"},
    {"192.88.99.0/24", "Deprecated (6to4 Relay Anycast)", "RFC 7526", "N/A (deprecated)"},
    {"192.88.99.2/32", "6a44-relay anycast address", "RFC 6751", "no"},
    {"192.168.0.0/16", "Private-Use", "RFC 1918", "no"},
    {"192.175.48.0/24", "Direct Delegation AS112 Service", "RFC 7534", "yes"},
    {"198.18.0.0/15", "Benchmarking", "RFC 2544", "no"},
    {"198.51.100.0/24", "Documentation (TEST-NET-2)", "RFC 5737", "no"},
    {"203.0.113.0/24", "Documentation (TEST-NET-3)", "RFC 5737", "no"},
    {"224.0.0.0/4", "Multicast", "RFC 5771", "no"},
    {"240.0.0.0/4", "Reserved", "RFC 1112", "no"},
    {"255.255.255.255/32", "Limited Broadcast", "RFC 8190, RFC 919", "no"},
    {"::1/128", "Loopback Address", "RFC 4291", "no"},
    {"::/128", "Unspecified Address", "RFC 4291", "no"},
    {"::ffff:0:0/96", "IPv4-mapped Address", "RFC 4291", "no"},
    {"64:ff9b::/96", "IPv4-IPv6 Translat.", "RFC 6052", "yes"},
    {"64:ff9b:1::/48", "IPv4-IPv6 Translat.", "RFC 8215", "no"},
    {"100::/64", "Discard-Only Address Block", "RFC 6666", "no"},
    {"100:0:0:1::/64", "Dummy IPv6 Prefix", "RFC 9780", "no"},
    {"2001::/23", "IETF Protocol Assignments", "RFC 2928", "no"},
    {"2001::/32", "TEREDO", "RFC 4380, RFC 8190", "N/A"},
    {"2001:1::1/128", "Port Control Protocol Anycast", "RFC 7723", "yes"},
    {"2001:1::2/128", "Traversal Using Relays around NAT Anycast", "RFC 8155", "yes"},
    {"2001:1::3/128", "DNS-SD Service Registration Protocol Anycast", "RFC 9665", "yes"},
    {"2001:2::/48", "Benchmarking", "RFC 5180", "no"},
    {"2001:3::/32", "AMT", "RFC 7450", "yes"},
    {"2001:4:112::/48", "AS112-v6", "RFC 7535", "yes"},
    {"2001:10::/28", "Deprecated (previously ORCHID)", "RFC 4843", "N/A (deprecated)"},
    {"2001:20::/28", "ORCHIDv2", "RFC 7343", "yes"},
    {"2001:30::/28", "Drone Remote ID Protocol Entity Tags (DETs) Prefix", "RFC 9374", "yes"},
    {"2001:db8::/32", "Documentation", "RFC 3849", "no"},
    {"2002::/16", "6to4", "RFC 3056", "N/A"},
    {"2620:4f:8000::/48", "Direct Delegation AS112 Service", "RFC 7534", "yes"},
    {"3fff::/20", "Documentation", "RFC 9637", "no"},
    {"5f00::/16", "Segment Routing (SRv6) SIDs", "RFC 9602", "no"},
    {"fc00::/7", "Unique-Local", "RFC 4193, RFC 8190", "no"},
    {"fe80::/10", "Link-Local Unicast", "RFC 4291", "no"},
    {"ff00::/8", "Multicast", "RFC 4291", "no"},
};

std::string text(const Prefix& prefix) { return ipconv::textOf(ipconv::appendPrefix, prefix); }

std::string describe(std::string_view name, std::string_view rfc, bool global) {
  return std::string(name) + " | " + std::string(rfc) + " | " + (global ? "global" : "not global");
}
std::string describe(const ipconv::AddressType& type) {
  return describe(type.name, type.rfc, type.global);
}

// ---- The model.

struct ModelRow {
  Range range;
  int length;
  std::string name;
  std::string rfc;
  bool global;  // only the registry's "yes" is
};

std::vector<ModelRow> modelRows() {
  std::vector<ModelRow> rows;
  for (const TextRow& row : kRegistry) {
    const Prefix block = accepted(ipconv::readPrefix(row.block));
    rows.push_back({ipconv::rangeOf(block), block.length, row.name, row.rfc,
                    std::string_view(row.global) == "yes"});
  }
  return rows;
}

bool within(const Address& address, const Range& range) {
  return address.family == range.first.family && range.first.bits <= address.bits &&
         address.bits <= range.last.bits;
}

const ModelRow* longestMatch(const std::vector<ModelRow>& rows, const Address& address) {
  const ModelRow* best = nullptr;
  for (const ModelRow& row : rows) {
    if (within(address, row.range) && (best == nullptr || row.length > best->length)) {
      best = &row;
    }
  }
  return best;
}

std::string model(const std::vector<ModelRow>& rows, const Prefix& prefix) {
  const Range range = ipconv::rangeOf(prefix);
  const Family family = range.first.family;
  // The longest match is the same from one boundary to the next.
  std::vector<Uint128> starts = {range.first.bits};
  for (const ModelRow& row : rows) {
    if (row.range.first.family != family) {
      continue;
    }
    if (row.range.first.bits > range.first.bits && row.range.first.bits <= range.last.bits) {
      starts.push_back(row.range.first.bits);
    }
    if (row.range.last.bits >= range.first.bits && row.range.last.bits < range.last.bits) {
      starts.push_back(row.range.last.bits + 1);
    }
  }
  const ModelRow* first = longestMatch(rows, Address{family, starts.front()});
  bool same = true;
  bool global = true;
  for (const Uint128 start : starts) {
    const ModelRow* match = longestMatch(rows, Address{family, start});
    same = same && match == first;
    global = global && (match == nullptr || match->global);
  }
  for (const ModelRow& row : rows) {
    if (row.range == range) {
      return describe(row.name, row.rfc, global);
    }
  }
  if (!same) {
    return describe("Mixed", "", global);
  }
  return first == nullptr ? describe("Global Unicast", "", global)
                          : describe(first->name, first->rfc, global);
}

Reach reachOf(std::string_view word) {
  if (word == "yes") {
    return Reach::kYes;
  }
  if (word == "no") {
    return Reach::kNo;
  }
  EXPECT_TRUE(word == "N/A" || word == "N/A (deprecated)") << word;
  return Reach::kNotApplicable;
}

// ---- The tests.

TEST(AddressType, TableHoldsTheRegistryRows) {
  ASSERT_EQ(ipconv::kSpecialBlockCount, kRegistry.size());
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    const TextRow& expected = kRegistry[i];
    const SpecialBlock& row = ipconv::kSpecialBlocks[i];
    SCOPED_TRACE(expected.block);
    EXPECT_EQ(row.block, accepted(ipconv::readPrefix(expected.block)));
    EXPECT_EQ(row.name, expected.name);
    EXPECT_EQ(row.rfc, expected.rfc);
    EXPECT_EQ(row.global, reachOf(expected.global));
  }
}

struct TypeCase {
  const char* input;  // an address, or a prefix with its '/'
  const char* name;
  const char* rfc;
  bool global;
  const char* note;
};

ipconv::AddressType typeOfText(std::string_view input) {
  if (input.find('/') != std::string_view::npos) {
    return ipconv::typeOf(accepted(ipconv::readPrefix(input)));
  }
  return ipconv::typeOf(accepted(ipconv::readAddress(input)));
}

void expectTypes(const std::vector<TypeCase>& cases) {
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string(c.input) + "  (" + c.note + ")");
    EXPECT_EQ(describe(typeOfText(c.input)), describe(c.name, c.rfc, c.global));
  }
}

TEST(AddressType, AddressesOfTheRegistries) {
  expectTypes({
      {"192.0.0.9", "Port Control Protocol Anycast", "RFC 7723", true,
       "global inside the non-global /24"},
      {"192.0.0.10", "Traversal Using Relays around NAT Anycast", "RFC 8155", true,
       "global inside the non-global /24"},
      {"192.0.0.11", "IETF Protocol Assignments", "RFC 6890", false, "past the exceptions"},
      {"192.0.0.7", "IPv4 Service Continuity Prefix", "RFC 7335", false, "the /29's last"},
      {"192.0.0.170", "NAT64/DNS64 Discovery", "RFC 8880", false, "first of the paired row"},
      {"192.0.0.171", "NAT64/DNS64 Discovery", "RFC 8880", false, "second of the paired row"},
      {"192.0.0.172", "IETF Protocol Assignments", "RFC 6890", false, "after the pair"},
      {"192.88.99.2", "6a44-relay anycast address", "RFC 6751", false, "inside an N/A block"},
      {"192.88.99.1", "Deprecated (6to4 Relay Anycast)", "RFC 7526", false, "N/A is not global"},
      {"0.0.0.0", "This host on this network", "RFC 1122", false, "the /32 inside 0/8"},
      {"0.0.0.1", "This network", "RFC 791", false, "the rest of 0/8"},
      {"100.64.0.1", "Shared Address Space", "RFC 6598", false, "neither private nor global"},
      {"8.8.8.8", "Global Unicast", "", true, "in no block"},
      {"224.0.0.1", "Multicast", "RFC 5771", false, "multicast is never called global"},
      {"255.255.255.255", "Limited Broadcast", "RFC 8190, RFC 919", false, "two RFCs joined"},
      {"255.255.255.254", "Reserved", "RFC 1112", false, "beside it, in 240/4"},
      {"2001:1::1", "Port Control Protocol Anycast", "RFC 7723", true, "inside 2001::/23"},
      {"2001:1::2", "Traversal Using Relays around NAT Anycast", "RFC 8155", true,
       "inside 2001::/23"},
      {"2001:1::3", "DNS-SD Service Registration Protocol Anycast", "RFC 9665", true,
       "inside 2001::/23"},
      {"2001:1::4", "IETF Protocol Assignments", "RFC 2928", false, "past the anycasts"},
      {"2001:3::1", "AMT", "RFC 7450", true, "a global /32 inside the /23"},
      {"2001:4:112::1", "AS112-v6", "RFC 7535", true, "a global /48 inside the /23"},
      {"2001:20::1", "ORCHIDv2", "RFC 7343", true, "a global /28 inside the /23"},
      {"2001:10::1", "Deprecated (previously ORCHID)", "RFC 4843", false, "N/A (deprecated)"},
      {"2001::1", "TEREDO", "RFC 4380, RFC 8190", false, "N/A is not global"},
      {"2002::1", "6to4", "RFC 3056", false, "N/A is not global"},
      {"2001:200::", "Global Unicast", "", true, "just past 2001::/23"},
      {"::ffff:8.8.8.8", "IPv4-mapped Address", "RFC 4291", false,
       "not the global address it carries"},
      {"64:ff9b::1.2.3.4", "IPv4-IPv6 Translat.", "RFC 6052", true, "the well-known prefix"},
      {"64:ff9b:1::1", "IPv4-IPv6 Translat.", "RFC 8215", false, "the local-use prefix"},
      {"::", "Unspecified Address", "RFC 4291", false, "the first address"},
      {"::2", "Global Unicast", "", true, "no row between :: and ::1 and the mapped /96"},
      {"4000::1", "Global Unicast", "", true, "outside 2000::/3, still in no block"},
      {"ff02::1", "Multicast", "RFC 4291", false, "multicast is never called global"},
      {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "Multicast", "RFC 4291", false,
       "the last address"},
  });
}

TEST(AddressType, Prefixes) {
  expectTypes({
      {"10.0.0.0/8", "Private-Use", "RFC 1918", false, "a block exactly"},
      {"10.1.2.3/8", "Private-Use", "RFC 1918", false, "host bits ignored"},
      {"10.1.0.0/16", "Private-Use", "RFC 1918", false, "inside a block"},
      {"10.0.0.0/7", "Mixed", "", false, "a block and global unicast"},
      {"192.0.0.0/24", "IETF Protocol Assignments", "RFC 6890", false,
       "a block exactly, with smaller ones inside"},
      {"192.0.0.9/24", "IETF Protocol Assignments", "RFC 6890", false,
       "host bits on a global exception ignored"},
      {"192.0.0.9/32", "Port Control Protocol Anycast", "RFC 7723", true, "a /32 block"},
      {"192.0.0.8/31", "Mixed", "", false, "the dummy and the anycast"},
      {"192.0.0.170/31", "Mixed", "", false, "two rows of one name are still two blocks"},
      {"192.31.196.0/23", "Mixed", "", true, "a global block and global unicast"},
      {"192.88.99.0/30", "Mixed", "", false, "N/A around the 6a44 address"},
      {"224.0.0.0/3", "Mixed", "", false, "multicast and reserved"},
      {"255.255.255.254/31", "Mixed", "", false, "reserved and the limited broadcast"},
      {"0.0.0.0/0", "Mixed", "", false, "all of IPv4"},
      {"::/0", "Mixed", "", false, "all of IPv6"},
      {"::/127", "Mixed", "", false, "unspecified and loopback"},
      {"2000::/3", "Mixed", "", false, "holds 2001::/23 and more"},
      {"2001::/23", "IETF Protocol Assignments", "RFC 2928", false,
       "a block exactly, with global ones inside"},
      {"2001::/32", "TEREDO", "RFC 4380, RFC 8190", false, "N/A exactly"},
      {"2001:20::/27", "Mixed", "", true,
       "two global /28s that cover it leave no address to the /23"},
      {"2001:db8:1::/48", "Documentation", "RFC 3849", false, "inside a block"},
      {"fc00::/8", "Unique-Local", "RFC 4193, RFC 8190", false, "inside a block"},
      {"fc00::/6", "Mixed", "", false, "a block and global unicast"},
      {"6000::/3", "Global Unicast", "", true, "a large prefix in no block"},
      {"8000::/1", "Mixed", "", false, "reaches the link-local and multicast blocks"},
  });
}

TEST(AddressType, EveryBlockAtItsEdgesAndJustOutside) {
  const std::vector<ModelRow> rows = modelRows();
  for (const ModelRow& row : rows) {
    const Family family = row.range.first.family;
    const Uint128 top = ipconv::hostMask(row.range.first.width(), 0);
    std::vector<Uint128> probes = {row.range.first.bits, row.range.last.bits};
    if (row.range.first.bits > 0) {
      probes.push_back(row.range.first.bits - 1);
    }
    if (row.range.last.bits < top) {
      probes.push_back(row.range.last.bits + 1);
    }
    for (const Uint128 bits : probes) {
      const Address address{family, bits};
      SCOPED_TRACE(row.name + " at " + ipconv::textOf(ipconv::appendAddress, address));
      const Prefix single{address, address.width()};
      const ipconv::AddressType type = ipconv::typeOf(address);
      EXPECT_EQ(describe(type), model(rows, single));
      EXPECT_EQ(describe(ipconv::typeOf(single)), describe(type));
      // The block's own ends take its own row unless a longer row holds them.
      if (within(address, row.range) && longestMatch(rows, address)->length == row.length) {
        EXPECT_EQ(type.name, row.name);
      }
    }
  }
}

// Random prefixes, most of them near a block's start or end with a length
// near its own, where the nesting and the boundaries are.
TEST(AddressType, RandomPrefixesAgreeWithTheModel) {
  const std::vector<ModelRow> rows = modelRows();
  std::mt19937_64 random(20250611);
  auto below = [&random](std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random);
  };
  for (int i = 0; i < 20000; ++i) {
    Address address;
    int length = 0;
    if (below(4) == 0) {
      const Family family = below(2) == 0 ? Family::kIpv4 : Family::kIpv6;
      const Uint128 bits = (Uint128{random()} << 64U) | random();
      address = Address{family, bits & ipconv::hostMask(family == Family::kIpv4 ? 32 : 128, 0)};
      length = static_cast<int>(below(static_cast<std::uint64_t>(address.width()) + 1));
    } else {
      const ModelRow& row = rows[below(rows.size())];
      const Range& range = row.range;
      address = below(2) == 0 ? range.first : range.last;
      const Uint128 top = ipconv::hostMask(address.width(), 0);
      const auto shift = static_cast<Uint128>(below(3));
      if (below(2) == 0) {
        address.bits = address.bits >= shift ? address.bits - shift : 0;
      } else {
        address.bits = top - address.bits >= shift ? address.bits + shift : top;
      }
      length = std::clamp(row.length + static_cast<int>(below(9)) - 4, 0, address.width());
    }
    const Prefix prefix{address, length};
    SCOPED_TRACE(text(prefix));
    ASSERT_EQ(describe(ipconv::typeOf(prefix)), model(rows, prefix));
  }
}

}  // namespace
