// Reverse DNS names and the hex texts of PXE file names: exact names and
// zones, the readings' refusals with their positions, names built apart
// from the product's writer with snprintf, and the zones of random
// prefixes read back by a reader of this file's own.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/messages.h"
#include "address/network.h"
#include "address/result.h"
#include "address/reverse_dns.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "refusal_table.h"

namespace {

using ipconv::Address;
using ipconv::Family;
using ipconv::Ipv4;
using ipconv::Prefix;
using ipconv::Uint128;
using ipconv::test::expectRefusals;

namespace message = ipconv::message;

// One row of a table test. The expected text is a std::string because some rows build it with
// zeros(), while the input is always a plain literal. Which side is the name and which the address
// depends on the test: AcceptedSpellings has the name as its input.
struct TextRow {
  const char* input;
  std::string expected;
  const char* note;
};

// Reads a text the test takes for granted. A refused text is recorded as a failure without
// stopping the test, and a default Address is returned so that value() isn't called on a refused
// reading.
Address address(std::string_view text) {
  const auto read = ipconv::readAddress(text);
  EXPECT_TRUE(read.ok()) << text;
  return read.ok() ? read.value() : Address{};
}

Prefix prefix(std::string_view text) {
  const auto read = ipconv::readAddressOrPrefix(text);
  EXPECT_TRUE(read.ok()) << text;
  return read.ok() ? read.value() : Prefix{};
}

std::string ptrName(const Address& a) { return ipconv::textOf(ipconv::appendPtrName, a); }
// Several zones come back in one text, separated by single blanks. The random prefix test relies
// on this to split them.
std::string ptrZones(const Prefix& p) { return ipconv::textOf(ipconv::appendPtrZones, p); }

// `count` labels "0." and nothing else, for the long runs of IPv6 names.
std::string zeros(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "0.";
  }
  return out;
}

std::string upper(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char comes first because std::toupper is undefined for a negative value
    // other than EOF, which a plain char can hold.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

TEST(PtrName, ExactNames) {
  // Each IPv6 name must have 32 nibble labels, so the count given to zeros() is whatever the
  // written labels leave: "1." and the eight labels of 2001:db8 leave 23, and the mapped address
  // with its twelve written labels leaves 20.
  const std::vector<TextRow> rows = {
      {"192.168.1.1", "1.1.168.192.in-addr.arpa", "bytes lowest first"},
      {"10.0.0.1", "1.0.0.10.in-addr.arpa", "a zero byte is one digit"},
      {"0.0.0.0", "0.0.0.0.in-addr.arpa", "all zeros"},
      {"255.255.255.255", "255.255.255.255.in-addr.arpa", "all ones"},
      {"2001:db8::1", "1." + zeros(23) + "8.b.d.0.1.0.0.2.ip6.arpa", "nibbles lowest first"},
      {"2001:DB8:ABCD:12::F", "f." + zeros(15) + "2.1.0.0.d.c.b.a.8.b.d.0.1.0.0.2.ip6.arpa",
       "lower case whatever the input's case"},
      {"::", zeros(32) + "ip6.arpa", "every nibble written"},
      {"::ffff:1.2.3.4", "4.0.3.0.2.0.1.0.f.f.f.f." + zeros(20) + "ip6.arpa",
       "a mapped address is IPv6's"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " (" + row.note + ")");
    EXPECT_EQ(ptrName(address(row.input)), row.expected);
  }
}

// A length between label boundaries is rounded up to the next one, and each bit added doubles the
// zones. A /14 goes up to 16 and gives 2^2 = 4 zones; a /23 goes up to 24 and gives 2; an IPv6 /1
// goes up to 4 and gives 2^3 = 8.
TEST(PtrZones, ExactZones) {
  const std::vector<TextRow> rows = {
      {"0.0.0.0/0", "in-addr.arpa", "the whole family"},
      {"::/0", "ip6.arpa", "the whole family"},
      {"10.0.0.0/8", "10.in-addr.arpa", "on a byte boundary"},
      {"10.0.0.0/14", "0.10.in-addr.arpa 1.10.in-addr.arpa 2.10.in-addr.arpa 3.10.in-addr.arpa",
       "between boundaries: every zone at the next one down"},
      {"10.1.2.3/23", "2.1.10.in-addr.arpa 3.1.10.in-addr.arpa", "host bits ignored"},
      {"192.168.1.77/24", "1.168.192.in-addr.arpa", "host bits ignored on a boundary"},
      {"1.2.3.4/32", "4.3.2.1.in-addr.arpa", "a full length is the address's name"},
      {"1.2.3.4", "4.3.2.1.in-addr.arpa", "an address alone is its full length"},
      {"1.2.3.5/31", "4.3.2.1.in-addr.arpa 5.3.2.1.in-addr.arpa", "two full names"},
      {"2001:db8::/31", "8.b.d.0.1.0.0.2.ip6.arpa 9.b.d.0.1.0.0.2.ip6.arpa",
       "between nibble boundaries"},
      {"2001:db8::/32", "8.b.d.0.1.0.0.2.ip6.arpa", "on a nibble boundary"},
      {"8000::/1",
       "8.ip6.arpa 9.ip6.arpa a.ip6.arpa b.ip6.arpa c.ip6.arpa d.ip6.arpa e.ip6.arpa "
       "f.ip6.arpa",
       "the most zones IPv6 can give"},
      {"::1/127", zeros(32) + "ip6.arpa 1." + zeros(31) + "ip6.arpa", "two full names"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " (" + row.note + ")");
    EXPECT_EQ(ptrZones(prefix(row.input)), row.expected);
  }
  // A /1 rounds up to 8 and gives 2^7 = 128 zones, too many to write out, so only the ends are
  // compared. "128.in-addr.arpa" has 16 characters, hence 33 for the first two names with their
  // blank and 16 for the last.
  const std::string half = ptrZones(prefix("128.0.0.0/1"));
  EXPECT_EQ(half.substr(0, 33), "128.in-addr.arpa 129.in-addr.arpa") << "the most IPv4 can give";
  EXPECT_EQ(half.substr(half.size() - 16), "255.in-addr.arpa");
}

// Positions count from 1, and 0 means that the refusal concerns the text as a whole. Surplus
// labels are named by the one next to the full name: in "6.5.4.3.2.1.in-addr.arpa" the last four
// labels make the address, so the fault is the "5" at position 3.
TEST(ReadPtrName, RefusalsSayWhatAndWhere) {
  // The table rows keep only pointers into these strings, so they must stay alive and unchanged
  // until expectRefusals returns. Each is a variation on one good name of 32 labels.
  const std::string fullIpv6 = "1." + zeros(23) + "8.b.d.0.1.0.0.2.ip6.arpa";
  const std::string tooManyNibbles = "0." + fullIpv6;
  const std::string wideNibble = "10." + zeros(23) + "8.b.d.0.1.0.0.2.ip6.arpa";
  // The empty label takes the place of one zero, so there are still 32 labels. "1." and 22 zeros
  // fill 46 characters, which puts the empty label at position 47.
  const std::string emptyNibble = "1." + zeros(22) + ".8.b.d.0.1.0.0.2.ip6.arpa";
  // Names of a full name's length whose fault lies at either end, so that
  // no shortcut for good names can take them.
  const std::string badHighest = "1." + zeros(23) + "8.b.d.0.1.0.0.g.ip6.arpa";
  // With the first dot gone, "1,0" is a single label and just 31 remain. The refusal must still
  // name the bad label at position 1 and not call the text a zone.
  const std::string commaFirst = "1," + zeros(23) + "8.b.d.0.1.0.0.2.ip6.arpa";
  expectRefusals(
      ipconv::readPtrName,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {".", message::kNoPtrSuffix, 0, "the root alone"},
          {"192.168.1.1", message::kNoPtrSuffix, 0, "an address, not a name"},
          {"1.1.168.192.in-addr.arpa..", message::kNoPtrSuffix, 0, "two final dots"},
          {"1.1.168.192xin-addr.arpa", message::kNoPtrSuffix, 0, "the suffix not a label"},
          {"1.1.168.192.in-addr.arpa.com", message::kNoPtrSuffix, 0, "under another name"},
          {"in-addr.arpa", message::kIpv4PtrZone, 0, "the suffix alone"},
          {"168.192.in-addr.arpa", message::kIpv4PtrZone, 0, "a zone of two bytes"},
          {"1.168.192.in-addr.arpa.", message::kIpv4PtrZone, 0, "a zone, with the final dot"},
          {"ip6.arpa", message::kIpv6PtrZone, 0, "the suffix alone"},
          {"8.b.d.0.1.0.0.2.ip6.arpa", message::kIpv6PtrZone, 0, "a zone of eight nibbles"},
          {"5.4.3.2.1.in-addr.arpa", message::kTooManyBytes, 1, "one label too many"},
          {"6.5.4.3.2.1.in-addr.arpa", message::kTooManyBytes, 3,
           "the label just before the full name"},
          {tooManyNibbles.c_str(), message::kTooManyNibbles, 1, "a 33rd nibble"},
          {"1..2.3.in-addr.arpa", message::kEmptyLabel, 3, "an empty label inside"},
          {".1.2.3.4.in-addr.arpa", message::kEmptyLabel, 1, "an empty label first"},
          {"1.2.3.4..in-addr.arpa", message::kEmptyLabel, 9, "an empty label last"},
          {".in-addr.arpa", message::kEmptyLabel, 1, "only an empty label"},
          {emptyNibble.c_str(), message::kEmptyLabel, 47, "an empty label in IPv6"},
          {"01.1.168.192.in-addr.arpa", message::kLabelLeadingZero, 1, "a leading zero"},
          {"1.00.168.192.in-addr.arpa", message::kLabelLeadingZero, 3, "zero written twice"},
          {"1.1.168.256.in-addr.arpa", message::kLabelNotByte, 9, "above 255"},
          {"1.1.0168.192.in-addr.arpa", message::kLabelNotByte, 5, "four digits"},
          {"1.1.16a.192.in-addr.arpa", message::kLabelNotByte, 5, "a letter"},
          {"1.1.-1.192.in-addr.arpa", message::kLabelNotByte, 5, "a sign"},
          {"1.1. 1.192.in-addr.arpa", message::kLabelNotByte, 5, "a blank"},
          {"1.1.168.192.ip6.arpa", message::kLabelNotNibble, 5, "bytes under ip6.arpa"},
          {wideNibble.c_str(), message::kLabelNotNibble, 1, "two hex digits in a label"},
          {"g.1.ip6.arpa", message::kLabelNotNibble, 1, "no hex digit, before the count"},
          {badHighest.c_str(), message::kLabelNotNibble, 63, "full length, the last label"},
          {commaFirst.c_str(), message::kLabelNotNibble, 1, "full length, a ',' for a '.'"},
      });
}

TEST(ReadPtrName, AcceptedSpellings) {
  const std::vector<TextRow> rows = {
      {"1.1.168.192.in-addr.arpa", "192.168.1.1", "as written"},
      {"1.1.168.192.in-addr.arpa.", "192.168.1.1", "with the final dot"},
      {"1.1.168.192.IN-ADDR.ARPA", "192.168.1.1", "upper-case suffix"},
      {"0.0.0.0.In-Addr.Arpa.", "0.0.0.0", "zeros, mixed case"},
      {"255.255.255.255.in-addr.arpa", "255.255.255.255", "all ones"},
      {"1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.B.D.0.1.0.0.2.Ip6.Arpa.", "2001:db8::1",
       "upper-case nibbles and suffix"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " (" + row.note + ")");
    const auto read = ipconv::readPtrName(row.input);
    // Fatal, because the next line takes the value, which a refused reading doesn't have. The
    // remaining rows are then skipped.
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(ipconv::textOf(ipconv::appendAddress, read.value()), row.expected);
  }
}

// cppcheck-suppress constParameter ; drawing a number changes the engine
Uint128 random128(std::mt19937_64& random) { return (Uint128{random()} << 64U) | random(); }

// The name built from the address's bytes or nibbles with snprintf, apart
// from the product's writer.
std::string nameBySnprintf(const Address& a) {
  std::string out;
  // The longest label is "255." with its terminating zero, five characters in all.
  char label[8];
  if (a.is4()) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
      // The cast narrows the 128-bit value to the type that %u expects, and the mask then keeps
      // one byte. The cast binds tighter than the mask, so the order is as written.
      std::snprintf(label, sizeof label, "%u.", static_cast<unsigned>(a.bits >> shift) & 0xFFU);
      out += label;
    }
    return out + "in-addr.arpa";
  }
  // All 32 nibbles are written, leading zeros too, since an IPv6 name is never shortened.
  for (unsigned shift = 0; shift < 128; shift += 4) {
    std::snprintf(label, sizeof label, "%x.", static_cast<unsigned>(a.bits >> shift) & 0xFU);
    out += label;
  }
  return out + "ip6.arpa";
}

// Random addresses of both families, small values among them so that short
// byte labels and runs of zero nibbles come up.
TEST(PtrName, RandomAddressesRoundTripInEverySpelling) {
  // The seed is fixed, so each run draws the same addresses and a failure can be repeated.
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    const bool four = i % 2 == 0;
    Uint128 bits = random128(random);
    // The shift of 0 to 127 makes small values common enough. An IPv4 address keeps the low 32
    // bits of the result, so it gets leading zero bits for certain once the shift passes 96.
    bits >>= static_cast<unsigned>(random() % 128);
    const Address a =
        four ? Address{Ipv4{static_cast<std::uint32_t>(bits)}} : Address{Family::kIpv6, bits};
    const std::string name = ptrName(a);
    SCOPED_TRACE(name);
    // The text is checked before it is read back: a writer and a reader sharing one mistake, such
    // as a wrong label order, would still round-trip.
    ASSERT_EQ(name, nameBySnprintf(a));
    // The name in both cases, each with and without the final dot, must give the same address.
    for (const std::string& spelling : {name, upper(name), name + ".", upper(name) + "."}) {
      const auto read = ipconv::readPtrName(spelling);
      ASSERT_TRUE(read.ok()) << spelling;
      EXPECT_EQ(read.value(), a) << spelling;
    }
  }
}

// A zone name read by this test alone: its labels, lowest first, give the
// top bits of the zone's first address; how many there are, its length.
Prefix readZone(std::string_view name) {
  // The size is tested first because "ip6.arpa" has only 8 characters: subtracting 12 would wrap
  // around and substr would throw.
  const bool four = name.size() >= 12 && name.substr(name.size() - 12) == "in-addr.arpa";
  const Family family = four ? Family::kIpv4 : Family::kIpv6;
  const unsigned labelBits = four ? 8 : 4;
  const int width = four ? 32 : 128;
  // Only the suffix is cut off, so the dot before it stays and each label ends in a dot. The loop
  // below counts on that to find a dot every time. For a bare suffix nothing is left, and the
  // length comes out as 0.
  std::string_view labels = name.substr(0, name.size() - (four ? 12 : 8));
  std::vector<unsigned> values;
  while (!labels.empty()) {
    const std::size_t dot = labels.find('.');
    values.push_back(static_cast<unsigned>(
        std::stoul(std::string(labels.substr(0, dot)), nullptr, four ? 10 : 16)));
    labels.remove_prefix(dot + 1);
  }
  Uint128 bits = 0;
  // The labels were stored lowest first, so they are taken from the back to put the highest at the
  // top. For "2.1.10.in-addr.arpa" the values are 2, 1, 10 and the bits become 0x0A0102.
  for (std::size_t i = values.size(); i-- > 0;) {
    bits = (bits << labelBits) | values[i];
  }
  const int length = static_cast<int>(values.size() * labelBits);
  // Moves the bits up to the top of the address: the 24 bits 0x0A0102 shift by 8 and give
  // 10.1.2.0. A full-length name needs no shift, and at length 0 the bits are already zero while
  // the shift would be as wide as the address.
  if (length > 0 && length < width) {
    bits <<= static_cast<unsigned>(width - length);
  }
  return Prefix{Address{family, bits}, length};
}

// For random prefixes, the zones read back with readZone: each at the
// prefix's length rounded up to a whole label, the first at the prefix's
// network, the last ending at its last address, each starting just after
// the one before. So they lie in the prefix, in order, without overlap,
// and cover every address of it.
TEST(PtrZones, RandomPrefixesAreCoveredExactlyInOrder) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 4000; ++i) {
    const bool four = i % 2 == 0;
    const int width = four ? 32 : 128;
    // The remainder by width + 1 lets both ends come up, length 0 for the whole family and 32 or
    // 128 for a single address.
    const int length = static_cast<int>(random() % static_cast<unsigned>(width + 1));
    // The host bits are left as drawn, so the zones must also come out right for prefixes whose
    // address isn't the network's.
    const Uint128 bits = four ? Uint128{static_cast<std::uint32_t>(random())} : random128(random);
    const Prefix p{Address{four ? Family::kIpv4 : Family::kIpv6, bits}, length};
    const std::string zones = ptrZones(p);
    SCOPED_TRACE(ipconv::textOf(ipconv::appendPrefix, p) + " -> " + zones);
    int zoneLength = length;
    // Rounds up to a whole label: an IPv4 length of 14 becomes 16 and an IPv6 length of 29 becomes
    // 32. Lengths already on a boundary, 0 and the full width among them, stay as they are.
    while (zoneLength % (four ? 8 : 4) != 0) {
      ++zoneLength;
    }

    std::vector<Prefix> read;
    std::size_t start = 0;
    // Splits at the blanks. After the last name start is one past the size, which ends the loop. A
    // trailing blank would add an empty name, and the count below would then be wrong.
    while (start <= zones.size()) {
      std::size_t blank = zones.find(' ', start);
      if (blank == std::string::npos) {
        blank = zones.size();
      }
      read.push_back(readZone(std::string_view(zones).substr(start, blank - start)));
      start = blank + 1;
    }
    // One zone for each value of the bits added by the rounding: from 14 to 16 that makes 1 << 2 =
    // 4.
    ASSERT_EQ(read.size(), std::size_t{1} << static_cast<unsigned>(zoneLength - length));
    for (std::size_t z = 0; z < read.size(); ++z) {
      EXPECT_EQ(read[z].length, zoneLength);
      EXPECT_EQ(read[z].address.family, p.address.family);
      // The first zone has none before it; its start is compared with the prefix's network after
      // the loop.
      if (z > 0) {
        EXPECT_EQ(read[z].address.bits, read[z - 1].last().bits + 1) << "zone " << z;
      }
    }
    EXPECT_EQ(read.front().address, p.network());
    EXPECT_EQ(read.back().last(), p.last());
  }
}

// ---- IPv4 as eight hex digits.

TEST(Ipv4Hex, EveryReadingAndWritingAgreesWithSnprintf) {
  std::mt19937 random(8);
  for (int i = 0; i < 200000; ++i) {
    // Every fourth value with most of its bits clear, for leading zeros.
    auto bits = static_cast<std::uint32_t>(random());
    // Shifting by 0 to 31 keeps the count below the width of the 32-bit value, beyond which the
    // shift would be undefined.
    if (i % 4 == 0) {
      bits >>= random() % 32U;
    }
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08X", static_cast<unsigned>(bits));
    const std::string written = ipconv::textOf(ipconv::appendIpv4Hex, Ipv4{bits});
    ASSERT_EQ(written, expected);
    char lower[16];
    std::snprintf(lower, sizeof lower, "%08x", static_cast<unsigned>(bits));
    // The reader must take both digit cases, with no prefix, with 0x and with 0X.
    for (const std::string& spelling :
         {written, std::string(lower), "0x" + std::string(lower), "0X" + written}) {
      const auto read = ipconv::readIpv4Hex(spelling);
      ASSERT_TRUE(read.ok()) << spelling;
      EXPECT_EQ(read.value(), Ipv4{bits}) << spelling;
    }
  }
}

TEST(Ipv4Hex, RefusalsSayWhatAndWhere) {
  expectRefusals(ipconv::readIpv4Hex,
                 {
                     {"", message::kEmpty, 0, "nothing at all"},
                     {"0x", message::kNoHexDigits, 3, "no digit after 0x"},
                     {"C0A8010", message::kNot8HexDigits, 0, "seven digits"},
                     {"C0A801010", message::kNot8HexDigits, 0, "nine digits"},
                     {"0xC0A8010", message::kNot8HexDigits, 0, "seven digits after 0x"},
                     {"192.168.1.1", message::kNot8HexDigits, 0, "a dotted quad"},
                     {"C0A8010G", message::kNotHexDigit, 8, "a letter past f"},
                     {"0xC0A8-101", message::kNotHexDigit, 7, "placed in the whole text"},
                     {"C0A8 101", message::kNotHexDigit, 5, "a blank inside"},
                     {"+C0A8010", message::kNotHexDigit, 1, "a sign"},
                     {"0x0xC0A801", message::kNotHexDigit, 4, "0x twice"},
                     {"xC0A80101", message::kNot8HexDigits, 0, "an x alone is no 0x"},
                 });
}

// ---- ip-to-ptr's reading.

TEST(ReadAddressOrPrefix, AnAddressIsItsFullLengthPrefix) {
  // The expected text is written by appendPrefix, which shows the length that a lone address was
  // given.
  const std::vector<TextRow> rows = {
      {"10.0.0.1", "10.0.0.1/32", "IPv4 address"},
      {"2001:DB8::1", "2001:db8::1/128", "IPv6 address"},
      {"10.1.2.3/8", "10.1.2.3/8", "a prefix keeps its host bits"},
      {"::/0", "::/0", "the whole IPv6 space"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " (" + row.note + ")");
    EXPECT_EQ(ipconv::textOf(ipconv::appendPrefix, prefix(row.input)), row.expected);
  }
  expectRefusals(ipconv::readAddressOrPrefix,
                 {
                     {"", message::kEmpty, 0, "nothing at all"},
                     {"1.2.3", message::kTooFewBytes, 6, "the address's fault"},
                     {"10.0.0.0/33", message::kLengthAbove32, 10, "the prefix's fault"},
                     {"10.0.0.0/", message::kNoLength, 10, "a '/' without a length"},
                     {"10.0.0.0-10.0.0.1", message::kUnexpected, 9, "a range is neither"},
                 });
}

}  // namespace
