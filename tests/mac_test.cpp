// MAC addresses and the modified EUI-64 identifiers built from them: the
// Ethernet example of RFC 2464 section 4, every spelling read and written
// back, random MACs round trip through link-local addresses, addresses
// that carry no MAC, and the readings' refusals with their positions.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "address/address.h"
#include "address/mac.h"
#include "address/messages.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "refusal_table.h"

namespace {

using ipconv::Ipv6;
using ipconv::Mac;

// Checks the path from a MAC's text to its bytes, into the lower 64 bits of an IPv6 address and
// back again. Two small helpers turn results into text, so most expectations compare whole
// spellings. Fixed examples come first, then random MACs whose address groups are worked out
// separately from their bytes. The later tests cover addresses that yield no MAC, prefixes that
// cannot take one, and refused texts, matched by message and position.
std::string macText(const Mac& mac) {
  std::string out;
  ipconv::appendMac(out, mac);
  return out;
}

std::string addressText(Ipv6 address) {
  return ipconv::textOf(ipconv::appendAddress, ipconv::Address{address});
}

TEST(Mac, TheEthernetExample) {
  // 34-56-78-9A-BC-DE has the identifier 3656:78FF:FE9A:BCDE: the
  // universal/local bit of 0x34 flipped, ff:fe in the middle.
  const Mac mac = ipconv::readMac("34-56-78-9A-BC-DE").value();
  // Flipping the bit of value 2 turns 0x34 into 0x36. The first three bytes then stand before
  // ff:fe and the last three after it.
  EXPECT_EQ(ipconv::interfaceIdOf(mac), 0x365678FFFE9ABCDEULL);
  EXPECT_EQ(addressText(ipconv::linkLocalOf(mac)), "fe80::3656:78ff:fe9a:bcde");
  EXPECT_EQ(macText(ipconv::macOf(ipconv::linkLocalOf(mac)).value()), "34:56:78:9a:bc:de");
  const ipconv::Prefix slash64 = ipconv::readPrefix("2001:db8:1:2::77/64").value();
  EXPECT_EQ(addressText(ipconv::addressOf(slash64, mac).value()),
            "2001:db8:1:2:3656:78ff:fe9a:bcde")
      << "host bits of the prefix give way to the identifier";
}

TEST(Mac, EverySpelling) {
  for (const char* spelling : {"02:1a:2b:3c:4d:5e", "02:1A:2B:3C:4D:5E", "02-1a-2b-3c-4d-5e",
                               "02-1A-2b-3C-4d-5E", "021a.2b3c.4d5e", "021A.2B3C.4D5E"}) {
    SCOPED_TRACE(spelling);
    const auto mac = ipconv::readMac(spelling);
    ASSERT_TRUE(mac.ok()) << mac.refusal().message;
    // Whatever the input's case and separators, the MAC is written in lower case with colons.
    EXPECT_EQ(macText(mac.value()), "02:1a:2b:3c:4d:5e");
    // Here the bit is already set, so the flip clears it: 0x02 becomes 0x00, and the group 001a
    // prints as 1a.
    EXPECT_EQ(addressText(ipconv::linkLocalOf(mac.value())), "fe80::1a:2bff:fe3c:4d5e")
        << "a locally administered MAC's bit cleared";
  }
}

// Random MACs to text and back, and through a link-local address and back;
// the identifier's bytes placed one by one.
TEST(Mac, RoundTrips) {
  // The fixed seed gives the same 10000 MACs in each run, so a failure can be repeated.
  std::mt19937_64 random(48);
  for (int round = 0; round < 10000; ++round) {
    Mac mac;
    for (std::uint8_t& byte : mac.bytes) {
      byte = static_cast<std::uint8_t>(random());
    }
    const std::string written = macText(mac);
    SCOPED_TRACE(written);
    ASSERT_EQ(ipconv::readMac(written).value(), mac);
    const Ipv6 address = ipconv::linkLocalOf(mac);
    ASSERT_EQ(ipconv::macOf(address).value(), mac);
    const ipconv::Ipv6Groups groups = address.groups();
    EXPECT_EQ(groups[0], 0xFE80);
    // The OR of the three groups is zero only if each of them is zero.
    EXPECT_EQ(groups[1] | groups[2] | groups[3], 0);
    // Bytes are widened to unsigned before they are shifted and joined into groups.
    const auto byte = [&mac](std::size_t i) { return static_cast<unsigned>(mac.bytes[i]); };
    // With first bytes 34 and 56 this is (0x36 << 8) | 0x56 = 0x3656.
    EXPECT_EQ(groups[4], ((byte(0) ^ 2U) << 8U) | byte(1));
    EXPECT_EQ(groups[5], (byte(2) << 8U) | 0xFFU);
    EXPECT_EQ(groups[6], 0xFE00U | byte(3));
    EXPECT_EQ(groups[7], (byte(4) << 8U) | byte(5));
  }
}

TEST(Mac, AddressesWithoutOne) {
  // The middle two are near misses: in one, ff:fe stands a group too early, and in the other the
  // two bytes are swapped to fe:ff.
  for (const char* text : {"fe80::1", "2001:db8::ff:fe00:0:1", "fe80::21a:2bfe:ff3c:4d5e", "::"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ipconv::macOf(ipconv::readIpv6(text).value()).has_value());
  }
  // The upper 64 bits play no part, so an address outside fe80:: yields a MAC too. Its first byte
  // is 0 in the address and comes back as 02 through the flip.
  EXPECT_EQ(macText(ipconv::macOf(ipconv::readIpv6("::ff:fe00:0").value()).value()),
            "02:00:00:00:00:00")
      << "ff:fe alone is enough";
  const Mac mac = ipconv::readMac("00:11:22:33:44:55").value();
  // The length must be exactly 64. A /65 misses by one bit, and an IPv4 prefix gets the same
  // refusal.
  for (const char* prefix : {"2001:db8::/48", "2001:db8::/65", "10.0.0.0/8"}) {
    SCOPED_TRACE(prefix);
    const auto address = ipconv::addressOf(ipconv::readPrefix(prefix).value(), mac);
    ASSERT_FALSE(address.ok());
    EXPECT_EQ(address.refusal().message, ipconv::message::kNotSlash64);
  }
}

TEST(Mac, Refusals) {
  namespace m = ipconv::message;
  // Positions count from 1, and 0 stands for the text as a whole. When the text ends too early,
  // the position is one past its end: five bytes are 14 characters, so 15. A part that is too long
  // is reported at its first extra digit, one that is too short where the next digit should be.
  // The first separator decides which one is expected from then on.
  ipconv::test::expectRefusals(
      ipconv::readMac,
      {
          {"", m::kEmpty, 0, "nothing"},
          {"001122334455", m::kNoMacSeparator, 0, "twelve digits together"},
          {":11:22:33:44:55", m::kExpectedGroup, 1, "a separator first"},
          {"00 11 22 33 44 55", m::kUnexpected, 3, "blanks between the bytes"},
          {"00:11:22:33:44", m::kMacTooFewBytes, 15, "five bytes"},
          {"00:11:22:33:44:", m::kMacTooFewBytes, 16, "a separator last"},
          {"00:11:22:33:44:55:66", m::kMacTooManyBytes, 18, "seven bytes"},
          {"00:11:22:33:44:55x", m::kUnexpected, 18, "a character after the last byte"},
          {"00:11::33:44:55", m::kExpectedGroup, 7, "an empty byte"},
          {"0:11:22:33:44:55", m::kMacByteTooShort, 2, "one digit"},
          {"00:11:2:33:44:55", m::kMacByteTooShort, 8, "one digit inside"},
          {"00:111:22:33:44:55", m::kMacByteTooLong, 6, "three digits"},
          {"00:11-22:33:44:55", m::kExpectedColon, 6, "dashes among colons"},
          {"00-11:22-33-44-55", m::kExpectedDash, 6, "a colon among dashes"},
          {"00-11-22-33-44-5g", m::kMacByteTooShort, 17, "not a hex digit"},
          {"0011.2233", m::kMacTooFewBytes, 10, "two groups"},
          {"0011.2233.4455.6677", m::kMacTooManyBytes, 15, "four groups"},
          {"0011.223.4455", m::kMacGroupTooShort, 9, "three digits"},
          {"00112.2334.455", m::kMacGroupTooLong, 5, "five digits"},
          {"0011.2233:4455", m::kExpectedDot, 10, "a colon among dots"},
      });
}

}  // namespace
