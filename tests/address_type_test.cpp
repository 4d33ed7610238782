// The registered type of an address or prefix: the table against the
// registries' rows typed out again here as text, hand-picked cases with
// their expected names written out, and every block's edges and random
// prefixes against a model that knows nothing of typeOf()'s scan. The
// model cuts a prefix at every block boundary inside it, takes each
// piece's longest match by scanning the text rows, and calls the prefix
// Mixed when its pieces do not share one match; a prefix is global when
// each piece's first address is, multicast by its scope and NAT64 by the
// IPv4 address it carries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address/address.h"
#include "address/address_type.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "case_table.h"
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
// split in two, IPv4's multicast blocks in address order, and last the
// IPv6 address space outside the special-purpose rows.
struct TextRow {
  // Must be text that readPrefix takes. The spelling matters too: modelGlobal() knows the NAT64
  // row by comparing this text with "64:ff9b::/96", so another spelling of the same block would
  // lose its special reach.
  const char* block;
  const char* name;
  const char* rfc;
  // reachOf() and modelGlobal() compare these words letter by letter. "yes", "no", "N/A", "N/A
  // (deprecated)" and "by scope" are the ones understood; reachOf() fails the test on another
  // word.
  const char* global;  // the registry's word: "yes", "no", "N/A", "by scope", ...
};
// The order is part of the test: TableHoldsTheRegistryRows compares this list with kSpecialBlocks
// index by index. The model does not depend on it, since two different blocks of equal length
// cannot hold the same address and so the longest match has no ties.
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
    {"224.0.0.0/4", "Multicast", "RFC 5771", "yes"},
    {"224.0.0.0/24", "Local Network Control Block", "RFC 5771", "no"},
    {"224.0.1.0/24", "Internetwork Control Block", "RFC 5771", "yes"},
    {"232.0.0.0/8", "Source-Specific Multicast Block", "RFC 4607", "yes"},
    {"233.0.0.0/8", "GLOP Block", "RFC 3180", "yes"},
    {"233.252.0.0/24", "MCAST-TEST-NET (Documentation)", "RFC 6676", "no"},
    {"234.0.0.0/8", "Unicast-Prefix-based IPv4 Multicast", "RFC 6034", "yes"},
    {"239.0.0.0/8", "Administratively Scoped Block", "RFC 2365", "no"},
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
    {"2000::/3", "Global Unicast", "RFC 4291", "yes"},
    {"fec0::/10", "Reserved by IETF (deprecated site-local)", "RFC 3879", "no"},
    {"ff00::/8", "Multicast", "RFC 4291", "by scope"},
};

std::string text(const Prefix& prefix) { return ipconv::textOf(ipconv::appendPrefix, prefix); }

// Name, RFC and reach go into one string, so that a single comparison checks all three and a
// failure prints them together: "Private-Use | RFC 1918 | not global". An empty RFC leaves its
// field empty, as for Mixed.
std::string describe(std::string_view name, std::string_view rfc, bool global) {
  return std::string(name) + " | " + std::string(rfc) + " | " + (global ? "global" : "not global");
}
std::string describe(const ipconv::AddressType& type) {
  return describe(type.name, type.rfc, type.global);
}

// ---- The model.

struct ModelRow {
  Range range;
  // The prefix length of the block, by which longestMatch() ranks the rows that hold an address.
  int length;
  std::string block;
  std::string name;
  std::string rfc;
  std::string global;  // the registry's word
};

// Reads the text rows once into ranges, so that the model compares numbers afterwards.
// longestMatch() returns pointers into this vector, so a caller must keep it alive and unchanged
// while it uses them.
std::vector<ModelRow> modelRows() {
  std::vector<ModelRow> rows;
  for (const TextRow& row : kRegistry) {
    const Prefix block = accepted(ipconv::readPrefix(row.block));
    rows.push_back(
        {ipconv::rangeOf(block), block.length, row.block, row.name, row.rfc, row.global});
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

// One address's reach: only the registry's "yes" is global, outside every
// row IPv4 is and IPv6 is not; multicast by its scope digit, and the
// well-known NAT64 prefix by the IPv4 address it carries.
bool modelGlobal(const std::vector<ModelRow>& rows, const Address& address) {
  const ModelRow* match = longestMatch(rows, address);
  if (match == nullptr) {
    return address.is4();
  }
  if (match->global == "by scope") {
    // The shift leaves the first 16 bits of the address, and the mask their last digit, so the
    // flags digit before it has no say: ff3e:: gives 0xff3e, then 0xe, and is global as ff0e:: is.
    return ((address.bits >> 112U) & 0xFU) == 0xEU;
  }
  if (match->block == "64:ff9b::/96") {
    return modelGlobal(rows, Address{Family::kIpv4, address.bits & 0xFFFFFFFFU});
  }
  // Both N/A words come out as not global here, as does "no".
  return match->global == "yes";
}

// Its low 32 bits are zero, so an IPv4 address is put into the prefix with a plain OR.
const Uint128 kNat64 = accepted(ipconv::readAddress("64:ff9b::")).bits;
const Uint128 kMulticast = accepted(ipconv::readAddress("ff00::")).bits;

// The order of the answers matters: a range equal to a row takes that row's name even when smaller
// blocks lie inside it, then differing pieces give Mixed, then the one shared match gives its
// name, and last come the defaults for no match. The reach is worked out apart from the name, from
// all pieces together.
std::string model(const std::vector<ModelRow>& rows, const Prefix& prefix) {
  const Range range = ipconv::rangeOf(prefix);
  const Family family = range.first.family;
  // The longest match, and so the reach, is the same from one boundary to
  // the next: a row's ends, each multicast scope's /16, and the IPv4 rows'
  // ends as the NAT64 prefix carries them.
  std::vector<Uint128> starts = {range.first.bits};
  const auto cut = [&starts, &range](Uint128 first, Uint128 last) {
    if (first > range.first.bits && first <= range.last.bits) {
      starts.push_back(first);
    }
    if (last >= range.first.bits && last < range.last.bits) {
      starts.push_back(last + 1);
    }
  };
  for (const ModelRow& row : rows) {
    if (row.range.first.family == family) {
      cut(row.range.first.bits, row.range.last.bits);
    } else if (family == Family::kIpv6) {
      cut(kNat64 | row.range.first.bits, kNat64 | row.range.last.bits);
    }
  }
  if (family == Family::kIpv6) {
    // The counter runs over the whole second byte, flags digit and scope digit together, so each
    // /16 under ff00::/8 is cut apart. For a prefix elsewhere cut() adds none of them.
    for (Uint128 scope = 0; scope < 256; ++scope) {
      const Uint128 first = kMulticast | (scope << 112U);
      cut(first, first | ipconv::hostMask(128, 16));
    }
  }
  // Null is a proper value here: when no piece has a row, all of them compare equal to it and the
  // prefix is not Mixed.
  const ModelRow* first = longestMatch(rows, Address{family, starts.front()});
  bool same = true;
  bool global = true;
  for (const Uint128 start : starts) {
    const Address address{family, start};
    same = same && longestMatch(rows, address) == first;
    global = global && modelGlobal(rows, address);
  }
  for (const ModelRow& row : rows) {
    if (row.range == range) {
      return describe(row.name, row.rfc, global);
    }
  }
  if (!same) {
    return describe("Mixed", "", global);
  }
  if (first != nullptr) {
    return describe(first->name, first->rfc, global);
  }
  // Reached when no row touches the prefix at all. The two families then have opposite defaults,
  // in keeping with modelGlobal() for an address without a row.
  return family == Family::kIpv4 ? describe("Global Unicast", "", global)
                                 : describe("Reserved by IETF", "RFC 4291", global);
}

Reach reachOf(std::string_view word) {
  if (word == "yes") {
    return Reach::kYes;
  }
  if (word == "no") {
    return Reach::kNo;
  }
  if (word == "by scope") {
    return Reach::kByScope;
  }
  // An unknown word is reported and the caller goes on with the next row. An ASSERT could not
  // stand here, as it needs a function that returns void.
  EXPECT_TRUE(word == "N/A" || word == "N/A (deprecated)") << word;
  return Reach::kNotApplicable;
}

// ---- The tests.

TEST(AddressType, TableHoldsTheRegistryRows) {
  // Stops the test when the sizes differ, because the loop uses one index for both tables and
  // would read past the end of the shorter table.
  ASSERT_EQ(ipconv::kSpecialBlockCount, kRegistry.size());
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    const TextRow& expected = kRegistry[i];
    const SpecialBlock& row = ipconv::kSpecialBlocks[i];
    SCOPED_TRACE(expected.block);
    // The blocks are compared as prefixes after reading, so the spelling of an IPv6 block in the
    // text does not matter here.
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
  // Why the case is in the list. It goes only into the trace of a failure and is not compared with
  // anything.
  const char* note;
};

ipconv::AddressType typeOfText(std::string_view input) {
  if (input.find('/') != std::string_view::npos) {
    return ipconv::typeOf(accepted(ipconv::readPrefix(input)));
  }
  return ipconv::typeOf(accepted(ipconv::readAddress(input)));
}

// The checks do not stop at a failure, so one run shows every case that is wrong, each with its
// input and note.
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
      {"224.0.0.1", "Local Network Control Block", "RFC 5771", false, "link-local multicast"},
      {"224.0.1.1", "Internetwork Control Block", "RFC 5771", true, "global inside 224/4"},
      {"224.0.2.1", "Multicast", "RFC 5771", true, "ad hoc, global"},
      {"233.252.0.1", "MCAST-TEST-NET (Documentation)", "RFC 6676", false,
       "not global inside the global GLOP block"},
      {"239.255.255.255", "Administratively Scoped Block", "RFC 2365", false,
       "organization-scoped multicast"},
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
      {"2001:200::", "Global Unicast", "RFC 4291", true, "just past 2001::/23"},
      {"2400::1", "Global Unicast", "RFC 4291", true, "inside 2000::/3"},
      {"1fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "Reserved by IETF", "RFC 4291", false,
       "just below 2000::/3"},
      {"::ffff:8.8.8.8", "IPv4-mapped Address", "RFC 4291", false,
       "not the global address it carries"},
      {"64:ff9b::1.2.3.4", "IPv4-IPv6 Translat.", "RFC 6052", true,
       "the well-known prefix carrying a global address"},
      {"64:ff9b::10.0.0.1", "IPv4-IPv6 Translat.", "RFC 6052", false,
       "carrying a private address: not global"},
      {"64:ff9b::192.0.0.9", "IPv4-IPv6 Translat.", "RFC 6052", true,
       "carrying a global exception"},
      {"64:ff9b::192.0.0.8", "IPv4-IPv6 Translat.", "RFC 6052", false, "carrying its neighbour"},
      {"64:ff9b:1::1", "IPv4-IPv6 Translat.", "RFC 8215", false, "the local-use prefix"},
      {"::", "Unspecified Address", "RFC 4291", false, "the first address"},
      {"::2", "Reserved by IETF", "RFC 4291", false, "::/8 outside its rows"},
      {"::127.0.0.1", "Reserved by IETF", "RFC 4291", false, "IPv4-compatible"},
      {"4000::1", "Reserved by IETF", "RFC 4291", false, "outside 2000::/3"},
      {"fe00::1", "Reserved by IETF", "RFC 4291", false, "below link-local"},
      {"fec0::1", "Reserved by IETF (deprecated site-local)", "RFC 3879", false, "site-local"},
      {"feff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "Reserved by IETF (deprecated site-local)",
       "RFC 3879", false, "site-local, last"},
      {"ff02::1", "Multicast", "RFC 4291", false, "link-local scope"},
      {"ff05::2", "Multicast", "RFC 4291", false, "site-local scope"},
      {"ff0e::1", "Multicast", "RFC 4291", true, "global scope"},
      {"ff3e:30:2001:db8::1", "Multicast", "RFC 4291", true, "global scope, flags set"},
      {"ff0f::1", "Multicast", "RFC 4291", false, "reserved scope f"},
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
      {"224.0.0.0/4", "Multicast", "RFC 5771", false, "exactly, holding non-global blocks"},
      {"234.0.0.0/7", "Mixed", "", true, "a global block and plain multicast"},
      {"232.0.0.0/7", "Mixed", "", false, "reaches MCAST-TEST-NET"},
      {"255.255.255.254/31", "Mixed", "", false, "reserved and the limited broadcast"},
      {"0.0.0.0/0", "Mixed", "", false, "all of IPv4"},
      {"::/0", "Mixed", "", false, "all of IPv6"},
      {"::/127", "Mixed", "", false, "unspecified and loopback"},
      {"2000::/3", "Global Unicast", "RFC 4291", false, "exactly, holding 2001::/23 and more"},
      {"2800::/5", "Global Unicast", "RFC 4291", true, "inside 2000::/3, no block inside"},
      {"64:ff9b::/96", "IPv4-IPv6 Translat.", "RFC 6052", false, "carries all of IPv4"},
      {"64:ff9b::808:0/112", "IPv4-IPv6 Translat.", "RFC 6052", true, "carries 8.8.0.0/16"},
      {"64:ff9b::a00:0/104", "IPv4-IPv6 Translat.", "RFC 6052", false, "carries 10.0.0.0/8"},
      {"64:ff9b::c01f:c400/119", "IPv4-IPv6 Translat.", "RFC 6052", true,
       "carries a global /23 (AS112-v4 and global unicast)"},
      {"64:ff9b::/95", "Mixed", "", false, "holds the whole /96"},
      {"ff0e::/16", "Multicast", "RFC 4291", true, "the global scope, flags zero"},
      {"ff0e::/15", "Multicast", "RFC 4291", false, "scopes e and f"},
      {"ff00::/12", "Multicast", "RFC 4291", false, "every scope"},
      {"2001::/23", "IETF Protocol Assignments", "RFC 2928", false,
       "a block exactly, with global ones inside"},
      {"2001::/32", "TEREDO", "RFC 4380, RFC 8190", false, "N/A exactly"},
      {"2001:20::/27", "Mixed", "", true,
       "two global /28s that cover it leave no address to the /23"},
      {"2001:db8:1::/48", "Documentation", "RFC 3849", false, "inside a block"},
      {"fc00::/8", "Unique-Local", "RFC 4193, RFC 8190", false, "inside a block"},
      {"fc00::/6", "Mixed", "", false, "a block and global unicast"},
      {"6000::/3", "Reserved by IETF", "RFC 4291", false, "a large prefix in no block"},
      {"8000::/2", "Reserved by IETF", "RFC 4291", false, "two top-level blocks of one kind"},
      {"fe00::/9", "Reserved by IETF", "RFC 4291", false, "up to link-local"},
      {"fe00::/7", "Mixed", "", false, "reserved, link-local, site-local"},
      {"8000::/1", "Mixed", "", false, "reaches the link-local and multicast blocks"},
  });
}

TEST(AddressType, EveryBlockAtItsEdgesAndJustOutside) {
  const std::vector<ModelRow> rows = modelRows();
  for (const ModelRow& row : rows) {
    const Family family = row.range.first.family;
    // The highest address of the family as a number: all ones over 32 or 128 bits.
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
      // The address as a prefix of full length, which is the form model() takes. Checking typeOf()
      // on both forms also shows that its two overloads agree.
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
// near its own, where the nesting and the boundaries are, some of those
// inside the NAT64 prefix, and multicast prefixes about the scope digit.
TEST(AddressType, RandomPrefixesAgreeWithTheModel) {
  const std::vector<ModelRow> rows = modelRows();
  // The fixed seed makes a failure come back on the next run with the same library.
  std::mt19937_64 random(20250611);
  // A number from 0 to bound - 1, evenly spread. The bound must be at least 1, as bound - 1 wraps
  // at zero.
  auto below = [&random](std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random);
  };
  for (int i = 0; i < 20000; ++i) {
    Address address;
    int length = 0;
    // Of eight kinds, one is multicast, one is an address and length from anywhere, and the other
    // six start from a row's end.
    const std::uint64_t kind = below(8);
    if (kind == 0) {
      // Multicast, cut at and around the scope digit.
      const Uint128 bits = (Uint128{random()} << 64U) | random();
      address = Address{Family::kIpv6, kMulticast | (bits & ipconv::hostMask(128, 8))};
      // Lengths run from 8 to 24. Below 16 the prefix spans several scope digits; from 16 on it
      // fixes one.
      length = 8 + static_cast<int>(below(17));
    } else if (kind == 1) {
      const Family family = below(2) == 0 ? Family::kIpv4 : Family::kIpv6;
      const Uint128 bits = (Uint128{random()} << 64U) | random();
      // Cuts the 128 random bits down to the width of the family, so that an IPv4 address has
      // nothing above its 32 bits.
      address = Address{family, bits & ipconv::hostMask(family == Family::kIpv4 ? 32 : 128, 0)};
      // The 1 added lets the full width come up as a length, along with 0.
      length = static_cast<int>(below(static_cast<std::uint64_t>(address.width()) + 1));
    } else {
      const ModelRow& row = rows[below(rows.size())];
      const Range& range = row.range;
      address = below(2) == 0 ? range.first : range.last;
      const Uint128 top = ipconv::hostMask(address.width(), 0);
      const auto shift = static_cast<Uint128>(below(3));
      if (below(2) == 0) {
        // Moves 0 to 2 addresses down, stopping at zero instead of wrapping. The upward move below
        // asks how much room is left under the top before it adds, because a sum past the IPv6 top
        // would itself wrap.
        address.bits = address.bits >= shift ? address.bits - shift : 0;
      } else {
        address.bits = top - address.bits >= shift ? address.bits + shift : top;
      }
      // From four bits shorter to four bits longer than the block, held within the family: a /32
      // row of IPv4 gives /28 to /32, and 2000::/3 gives /0 to /7.
      length = std::clamp(row.length + static_cast<int>(below(9)) - 4, 0, address.width());
      if (address.is4() && below(3) == 0) {
        // As the well-known NAT64 prefix carries it.
        address = Address{Family::kIpv6, kNat64 | address.bits};
        length += 96;
      }
    }
    // Host bits are left in the address on purpose of the comparison: the model drops them through
    // rangeOf(), and typeOf() has to give the same answer.
    const Prefix prefix{address, length};
    SCOPED_TRACE(text(prefix));
    // Ends the test at the first disagreement, with the prefix in the trace, rather than repeating
    // one fault over thousands of prefixes.
    ASSERT_EQ(describe(ipconv::typeOf(prefix)), model(rows, prefix));
  }
}

// Every flags and scope digit of IPv6 multicast, RFC 7346's table written
// out again: the scope's name, and global in the global scope alone. A
// prefix names a scope only when it fixes the digit.
TEST(AddressType, EveryMulticastScope) {
  // Indexed by the scope digit, so the position of each name is its value.
  const char* const names[16] = {
      "reserved",           "interface-local", "link-local", "realm-local",
      "admin-local",        "site-local",      "unassigned", "unassigned",
      "organization-local", "unassigned",      "unassigned", "unassigned",
      "unassigned",         "unassigned",      "global",     "reserved",
  };
  for (unsigned flags = 0; flags < 16; ++flags) {
    for (unsigned scope = 0; scope < 16; ++scope) {
      // Builds ff, the flags digit, the scope digit, then ::1. Flags 3 and scope 14 give 0xff3e at
      // the top, which is ff3e::1. The value is made a Uint128 before the shift, since 112 is more
      // than an unsigned int can be shifted by.
      const Uint128 bits = (Uint128{0xFF00U | (flags << 4U) | scope} << 112U) | 1U;
      const Prefix address{Address{Family::kIpv6, bits}, 128};
      SCOPED_TRACE(text(address));
      const auto named = ipconv::multicastScope(address);
      ASSERT_TRUE(named.has_value());
      EXPECT_EQ(*named, names[scope]);
      EXPECT_EQ(ipconv::typeOf(address).global, scope == 0xE);
      EXPECT_EQ(ipconv::multicastScope(Prefix{address.address, 16}), named);
      // One bit short of the scope digit's end there is no scope, even where both digits left open
      // have the same name: a /15 at ff06:: spans scopes 6 and 7, both "unassigned", and still
      // gives none.
      EXPECT_FALSE(ipconv::multicastScope(Prefix{address.address, 15}).has_value());
    }
  }
  for (const char* other : {"fe80::1", "feff::/16", "::ff0e:0:0:0:0:0:1", "223.255.255.255",
                            "240.0.0.0", "224.0.0.0/4", "224.0.0.0/23", "239.0.0.0/7"}) {
    SCOPED_TRACE(other);
    const std::string_view input = other;
    // multicastScope() is given prefixes here, so a bare address becomes one of its full width, 32
    // or 128 by its family.
    const Prefix prefix = input.find('/') != std::string_view::npos
                              ? accepted(ipconv::readPrefix(input))
                              : Prefix{accepted(ipconv::readAddress(input)),
                                       accepted(ipconv::readAddress(input)).width()};
    EXPECT_FALSE(ipconv::multicastScope(prefix).has_value());
  }
  // IPv4's scopes by block, the narrowest that holds the whole prefix.
  const std::pair<const char*, const char*> ipv4[] = {
      {"224.0.0.1", "link-local"},
      {"224.0.0.0/24", "link-local"},
      {"224.0.1.1", "global"},
      {"233.1.1.1", "global"},
      {"238.255.255.255", "global"},
      {"239.0.0.0/8", "administratively scoped"},
      {"239.1.2.3", "administratively scoped"},
      {"239.191.255.255", "administratively scoped"},
      {"239.192.0.0", "organization-local"},
      {"239.195.255.255", "organization-local"},
      {"239.196.0.0", "administratively scoped"},
      {"239.255.0.0/16", "local"},
      {"239.255.255.250", "local"},
  };
  for (const auto& [input, scope] : ipv4) {
    SCOPED_TRACE(input);
    const std::string_view written = input;
    const Prefix prefix = written.find('/') != std::string_view::npos
                              ? accepted(ipconv::readPrefix(written))
                              : Prefix{accepted(ipconv::readAddress(written)), 32};
    const auto named = ipconv::multicastScope(prefix);
    // Stops before an empty result is dereferenced on the next line.
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(*named, scope);
  }
  // Within the administrative block, what spans the local scope and more is
  // administratively scoped; what spans the link-local block and more has
  // no one scope (the loop above).
  EXPECT_EQ(ipconv::multicastScope(accepted(ipconv::readPrefix("239.254.0.0/15"))),
            std::optional<std::string_view>("administratively scoped"));
}

}  // namespace
