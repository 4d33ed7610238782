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

#include "convert/carried_ipv4.h"
#include "convert/messages.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"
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
  const auto groups = ipconv::test::inetIpv6(text);
  EXPECT_TRUE(groups.has_value()) << text;
  return Ipv6{groups ? ipconv::test::valueOf(*groups) : 0};
}

std::string quad(Ipv4 address) { return ipconv::textOf(ipconv::appendDottedQuad, address); }

struct CarriedRow {
  const char* address;
  std::optional<Carrier> carrier;  // none for an address that carries nothing
  const char* ipv4;
  const char* note;
};

TEST(CarriedIpv4, EachKindAndTheNeighboursOutsideItsBlock) {
  const std::vector<CarriedRow> rows = {
      {"::ffff:192.0.2.1", Carrier::kMapped, "192.0.2.1", "mapped"},
      {"::ffff:0:0", Carrier::kMapped, "0.0.0.0", "mapped, first"},
      {"::fffe:ffff:ffff", std::nullopt, "", "below ::ffff:0:0/96, not compatible either"},
      {"::1:0:0:0", std::nullopt, "", "above ::ffff:0:0/96"},
      {"2002:c000:201::", Carrier::kSixToFour, "192.0.2.1", "6to4, subnet and host zero"},
      {"2002:c000:201:ab:1:2:3:4", Carrier::kSixToFour, "192.0.2.1",
       "6to4, any subnet and host bits"},
      {"2001:ffff:ffff:ffff:ffff:ffff:ffff:ffff", std::nullopt, "", "just below 2002::/16"},
      {"2003::c000:201", std::nullopt, "", "just above 2002::/16"},
      {"64:ff9b::192.0.2.33", Carrier::kNat64, "192.0.2.33", "NAT64 well-known prefix"},
      {"64:ff9b::", Carrier::kNat64, "0.0.0.0", "well-known, first"},
      {"64:ff9b::1:0:0", std::nullopt, "", "above 64:ff9b::/96"},
      {"64:ff9a:ffff:ffff:ffff:ffff:ffff:ffff", std::nullopt, "", "below 64:ff9b::/96"},
      {"64:ff9b:1::203.0.113.5", Carrier::kNat64, "203.0.113.5", "NAT64 local-use, last 32 bits"},
      {"64:ff9b:1:ffff:ffff:ffff:ffff:ffff", Carrier::kNat64, "255.255.255.255", "local-use, last"},
      {"64:ff9b:2::c000:201", std::nullopt, "", "above 64:ff9b:1::/48"},
      {"64:ff9b:0:ffff::c000:201", std::nullopt, "", "between the two NAT64 prefixes"},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", Carrier::kTeredo, "192.0.2.45",
       "RFC 4380's example"},
      {"2001:0:ffff:ffff:ffff:ffff:ffff:ffff", Carrier::kTeredo, "0.0.0.0",
       "Teredo, client inverted"},
      {"2001:1::c000:201", std::nullopt, "", "just above 2001::/32"},
      {"2000:ffff:ffff:ffff:ffff:ffff:ffff:ffff", std::nullopt, "", "just below 2001::/32"},
      {"fe80::5efe:192.0.2.143", Carrier::kIsatap, "192.0.2.143", "ISATAP, 0000:5efe"},
      {"2001:db8::200:5efe:c000:28f", Carrier::kIsatap, "192.0.2.143", "ISATAP, 0200:5efe"},
      {"fe80::100:5efe:c000:28f", std::nullopt, "", "0100:5efe is no ISATAP identifier"},
      {"fe80::5eff:c000:28f", std::nullopt, "", "5eff is not 5efe"},
      {"2002:c000:201::5efe:a00:1", Carrier::kSixToFour, "192.0.2.1",
       "a 6to4 prefix wins over ISATAP"},
      {"::192.0.2.1", Carrier::kCompatible, "192.0.2.1", "IPv4-compatible"},
      {"::0.0.0.2", Carrier::kCompatible, "0.0.0.2", "compatible, the first after ::1"},
      {"::ffff", Carrier::kCompatible, "0.0.255.255",
       "the group ffff alone: compatible, not mapped"},
      {"::1", std::nullopt, "", "loopback, not compatible"},
      {"::", std::nullopt, "", "unspecified, not compatible"},
      {"::1:0:0", std::nullopt, "", "above the compatible block"},
      {"2001:db8::1", std::nullopt, "", "documentation, carries nothing"},
  };
  for (const CarriedRow& row : rows) {
    SCOPED_TRACE(std::string(row.address) + " (" + row.note + ")");
    const auto carried = ipconv::carriedIpv4(v6(row.address));
    if (!row.carrier) {
      EXPECT_FALSE(carried.has_value());
      continue;
    }
    ASSERT_TRUE(carried.has_value());
    EXPECT_EQ(carried->carrier, *row.carrier);
    EXPECT_EQ(quad(carried->address), row.ipv4);
  }
}

TEST(CarriedIpv4, TeredoServerAndPortOfRfc4380sExample) {
  const auto carried = ipconv::carriedIpv4(v6("2001:0:4136:e378:8000:63bf:3fff:fdd2"));
  ASSERT_TRUE(carried.has_value());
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
    const std::string text = ipconv::test::inetIpv6Text({0x2001, 0, high(server), low(server),
                                                         flags, static_cast<std::uint16_t>(~port),
                                                         high(~client), low(~client)});
    const auto carried = ipconv::carriedIpv4(v6(text));
    ASSERT_TRUE(carried.has_value()) << text;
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
    ASSERT_TRUE(zoned.ok()) << zoned.refusal().message;
    EXPECT_EQ(ipconv::textOf(ipconv::appendPrefix, zoned.value().prefix), row.prefix);
    EXPECT_EQ(zoned.value().hasLength, row.hasLength);
    EXPECT_EQ(zoned.value().zone, row.zone);
  }
}

TEST(ZonedPrefix, RefusesEachFaultWhereItStands) {
  namespace message = ipconv::message;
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
  ipconv::test::expectRefusals(readIpv6,
                               {
                                   {"fe80::1%eth0", message::kZoneIndex, 8, "after a group"},
                                   {"fe80::%eth0", message::kZoneIndex, 7, "after '::'"},
                                   {"::ffff:1.2.3.4%1", message::kZoneIndex, 15, "after a quad"},
                                   {"1:2:3:4:5:6:7:8%1", message::kZoneIndex, 16, "after 8 groups"},
                               });
  const auto readPrefix = [](std::string_view text) { return ipconv::readPrefix(text); };
  ipconv::test::expectRefusals(
      readPrefix, {{"fe80::1%eth0/64", message::kZoneIndex, 8, "a prefix with a zone"}});
}

}  // namespace
