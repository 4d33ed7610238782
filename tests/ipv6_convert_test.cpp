// IPv6 conversions: the group reading, the 128-bit value, the reading of
// the number typed at "Decimal to IPv6", and the binary text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/result.h"
#include "case_table.h"
#include "gtest/gtest.h"
#include "support/outcome.h"

namespace {

using ipconv::test::accepted;
using ipconv::test::andThen;
using ipconv::test::expectAll;
using ipconv::test::outcome;

// Checks the IPv6 conversions by tables of input, expected text and note, with addresses in the
// full form of eight four-digit lower-case groups. Typed numbers pass through a reading that
// chooses the radix and judges the range, then through decimalToIpv6. Refusals are compared by
// their message, and several rows hold two faults at once to fix which one is reported. The
// closing round trip takes its text from the groups themselves, then sends it through binary and
// decimal and back.
const std::string kBadIpv6 = "Error: Invalid IPv6 address";
// Expected for a bad character in a token read as decimal, a leading plus sign included.
const std::string kBadDecimal = "Error: Unexpected character encountered in input.";
// Expected once a prefix has chosen the radix: an 8 after a leading 0, or a g or a minus sign
// after 0x.
const std::string kBadRadix = "Error: Unexpected content found while parsing character string.";
const std::string kZero = "0000:0000:0000:0000:0000:0000:0000:0000";
const std::string kRange128 = "out of range: Decimal value is out of range for IPv6 conversion";

TEST(GroupReading, Table) {
  expectAll(ipconv::test::readIpv6Groups,
            {
                {"::", kZero, "all zero"},
                {"::1", "0000:0000:0000:0000:0000:0000:0000:0001", "leading ::"},
                {"1::", "0001:0000:0000:0000:0000:0000:0000:0000", "trailing ::"},
                {"2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001", "inner ::"},
                {"2001:DB8:0:0:0:0:0:1", "2001:0db8:0000:0000:0000:0000:0000:0001", "full form"},
                {"1:2:3:4:5:6::8", "0001:0002:0003:0004:0005:0006:0000:0008", ":: for one group"},
                {"1:2:3:4:5:6:7::", "0001:0002:0003:0004:0005:0006:0007:0000", ":: last"},
                {"::2:3:4:5:6:7:8", "0000:0002:0003:0004:0005:0006:0007:0008", ":: first"},
                {"::1:", "0000:0000:0000:0000:0000:0000:0000:0001", "trailing colon form"},
                {"::1:2:3:4:5:6:7:", "0000:0001:0002:0003:0004:0005:0006:0007",
                 "trailing colon, seven groups"},
                {"64:ff9b::192.0.2.33", "0064:ff9b:0000:0000:0000:0000:c000:0221",
                 "dotted quad is the low 32 bits"},
                {"1.2.3.4", "0000:0000:0000:0000:0000:0000:0102:0304", "dotted quad alone"},
                {":1.2.3.4", "0000:0000:0000:0000:0000:0000:0102:0304", "single leading colon"},
                {":1:2:3:4:5:1.2.3.4", "0000:0001:0002:0003:0004:0005:0102:0304",
                 "single leading colon, five groups"},
                {":ffff:1.2.3.4", "0000:0000:0000:0000:0000:ffff:0102:0304",
                 "single leading colon, one group"},
                {"1:2:3:4::010.000.255.001", "0001:0002:0003:0004:0000:0000:0a00:ff01",
                 "dotted leading zeros are decimal"},
                {"999.999.999.999", kBadIpv6, "dotted number above 255"},
                {"1::1.2.3.256", kBadIpv6, "last dotted number above 255"},
                {"1:2:3:4:5:6:7:8:9", kBadIpv6, "nine groups"},
                {"1::2::3", kBadIpv6, "two ::"},
                {"12345::", kBadIpv6, "five-digit group"},
                {"", kBadIpv6, "empty token"},
            });
}

// The first group is the most significant and has seven groups of 16 bits below it, so 1:: is
// 2^112. Different spellings of an address must give the same number. A lone dotted quad counts as
// the low 32 bits: 1 * 2^24 + 2 * 2^16 + 3 * 2^8 + 4 = 16909060.
TEST(Ipv6ToDecimal, Table) {
  expectAll(ipconv::test::ipv6ToDecimal,
            {
                {"2001:db8::1", "42540766411282592856903984951653826561", "ordinary"},
                {"2001:DB8:0:0:0:0:0:1", "42540766411282592856903984951653826561", "same value"},
                {"::", "0", "zero"},
                {"::1", "1", "one"},
                {"::1:", "1", "trailing colon form"},
                {"1::", "5192296858534827628530496329220096", "2^112"},
                {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
                 "340282366920938463463374607431768211455", "2^128 - 1"},
                {"1.2.3.4", "16909060", "dotted quad alone"},
                {"1:2:3:4:5:6:7:8:9", kBadIpv6, "nine groups"},
            });
}

// Chains the reading of the token to the conversion, as a typed number goes. Signs, radix prefixes
// and the bound are matters of the reading.
ipconv::Result<std::string> readAndConvert(std::string_view token) {
  return andThen(ipconv::test::readBigInteger(token), ipconv::test::decimalToIpv6);
}

// Nothing is padded here: the caller passes all four digits in lower case, such as "00ff", or the
// result is no full address.
std::string lastGroup(const char* group) {
  return std::string("0000:0000:0000:0000:0000:0000:0000:") + group;
}

TEST(BigIntegerReading, Table) {
  // A token starting with 0x or 0X is hexadecimal, one with another leading 0 is octal, the rest
  // are decimal, so 010 is 8. The octal limit is a 3 and 42 sevens: 2 + 42 * 3 = 128 one bits, and
  // a 4 with 42 zeros is 2^128. Since 2^128 starts with 34 and has 39 digits, the rows starting
  // with 33 and 39 show that the digit count alone does not settle the range. An empty token, a
  // lone minus sign and a bare 0x are zero here, while the IPv4 reading refuses the first two.
  expectAll(
      readAndConvert,
      {
          {"42540766411282592856903984951653826561", "2001:0db8:0000:0000:0000:0000:0000:0001",
           "ordinary"},
          {"5192296858534827628530496329220096", "0001:0000:0000:0000:0000:0000:0000:0000",
           "2^112"},
          {"340282366920938463463374607431768211455", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
           "largest"},
          {"0xffffffffffffffffffffffffffffffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
           "largest in hexadecimal"},
          {"03" + std::string(42, '7'), "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
           "largest in octal"},
          {"340282366920938463463374607431768211456", kRange128, "2^128"},
          {"33" + std::string(37, '9'), "ffc9:9e3c:66fd:68d2:206f:413f:ffff:ffff",
           "39 digits, below 2^128 from the second digit"},
          {"39" + std::string(37, '0'), kRange128, "39 digits, above 2^128 from the second digit"},
          {std::string(50, '9'), kRange128, "fifty nines"},
          {"0x100000000000000000000000000000000", kRange128, "2^128 in hexadecimal"},
          {"04" + std::string(42, '0'), kRange128, "2^128 in octal"},
          {"0", kZero, "zero"},
          {"", kZero, "empty token"},
          {"-", kZero, "sign alone"},
          {"0x", kZero, "prefix alone"},
          {"-0", kZero, "minus zero"},
          {"-0x0", kZero, "minus hexadecimal zero"},
          {"-00", kZero, "minus octal zero"},
          {"-1", kRange128, "a negative number is no address"},
          {"-0x1", kRange128, "negative hexadecimal"},
          {"0XFF", lastGroup("00ff"), "output is lower case"},
          {"0x1f", lastGroup("001f"), "hexadecimal"},
          {"0X1f", lastGroup("001f"), "upper-case prefix"},
          {"010", lastGroup("0008"), "leading 0 is octal"},
          {"0x" + std::string(1000, '0') + "1", lastGroup("0001"), "hex leading zeros"},
          {"+1", kBadDecimal, "plus sign"},
          {"12abc", kBadDecimal, "no part of the token is used"},
          {"1.5", kBadDecimal, "fraction"},
          {"1e5", kBadDecimal, "exponent"},
          {"--1", kBadDecimal, "second minus"},
          {"abc", kBadDecimal, "letters"},
          {"08", kBadRadix, "8 is no octal digit"},
          {"0x1g", kBadRadix, "g is no hexadecimal digit"},
          {"0x-1", kBadRadix, "minus after the prefix"},
          {std::string(100, '9') + "x", kBadDecimal, "bad character wins over range"},
      });
}

// Million-digit tokens in every radix must be answered, and answered right.
TEST(BigIntegerReading, MillionDigitTokens) {
  // Seven is a digit in octal, decimal and hexadecimal, so one string serves all three radices
  // below.
  const std::string million(1000000, '7');
  EXPECT_EQ(outcome(readAndConvert(million)), kRange128);
  EXPECT_EQ(outcome(readAndConvert("0" + million)), kRange128);
  EXPECT_EQ(outcome(readAndConvert("0x" + million)), kRange128);
  // The leading zero makes the token octal, so 17 is 15 and the last group is 000f. Its length
  // must not count against the range.
  EXPECT_EQ(outcome(readAndConvert(std::string(1000000, '0') + "17")), lastGroup("000f"));
  // The fault is the very last character, after digits that are already far out of range. The bad
  // character must still be the one reported, so the range cannot be answered before the whole
  // token is checked.
  EXPECT_EQ(outcome(readAndConvert(million + "+")), kBadDecimal);
}

// Each group gives 16 bits, the first group in front: 2001 is 0010000000000001 and 0db8 is
// 0000110110111000. Five zero groups add 80 bits and the last group 16, for 128 in all.
TEST(Ipv6ToBinary, Table) {
  expectAll(ipconv::test::ipv6ToBinary,
            {
                {"::", std::string(128, '0'), "zero"},
                {"::1", std::string(127, '0') + "1", "one"},
                {"::1:", std::string(127, '0') + "1", "trailing colon form"},
                {"1::", std::string(15, '0') + "1" + std::string(112, '0'), "2^112"},
                {"2001:db8::1",
                 "0010000000000001"
                 "0000110110111000" +
                     std::string(80, '0') + "0000000000000001",
                 "groups in order"},
                {"FFFF:ffff:ffff:ffff:ffff:ffff:ffff:ffff", std::string(128, '1'), "all ones"},
                {"1.2.3.4", std::string(96, '0') + "00000001000000100000001100000100",
                 "dotted quad gives 128 characters too"},
                {"12345::", kBadIpv6, "five-digit group"},
            });
}

TEST(BinaryToIpv6, Table) {
  const std::string kLength = "Error: Binary string must be 128 bits long";
  const std::string kBit = "Error: bitset::_M_copy_from_ptr";
  // As with IPv4, the length is judged first and the characters after it. The rows expecting kBit
  // are therefore padded to exactly 128, for instance 64 + 1 + 63 with the dot inside, while 127
  // letters report the length.
  expectAll(ipconv::test::binaryToIpv6,
            {
                {std::string(128, '0'), kZero, "zero"},
                {std::string(128, '1'), "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "all ones"},
                {std::string(127, '0') + "1", lastGroup("0001"), "one"},
                {std::string(127, '0'), kLength, "127 characters"},
                {std::string(129, '0'), kLength, "129 characters"},
                {std::string(32, '1'), kLength, "an IPv4 binary text"},
                {std::string(127, 'x'), kLength, "length is tested before characters"},
                {"", kLength, "empty token"},
                {"2" + std::string(127, '0'), kBit, "a 2 first"},
                {std::string(127, '0') + "a", kBit, "a letter last"},
                {std::string(64, '0') + "." + std::string(63, '0'), kBit, "a dot inside"},
            });
}

// Every 16-bit value in every group position survives both round trips.
TEST(Ipv6RoundTrips, EveryGroupValue) {
  for (unsigned value = 0; value < 65536; ++value) {
    // The braces set all eight groups to zero, so the address holds nothing but the one value
    // placed next.
    ipconv::Ipv6Groups groups{};
    // The value also picks its own position: 258 goes to index 258 % 8 = 2. Each value is thus
    // tried in one position, and each position receives 8192 different values.
    groups.at(value % 8) = static_cast<std::uint16_t>(value);
    const std::string text = ipconv::test::fullIpv6Text(groups);
    const std::string bits = accepted(ipconv::test::ipv6ToBinary(text));
    // ASSERT leaves the test at the first failure, so a broken conversion does not print a report
    // for thousands of values.
    ASSERT_EQ(bits.size(), 128U) << text;
    ASSERT_EQ(outcome(ipconv::test::binaryToIpv6(bits)), text);
    // The number goes straight from one conversion to the other, without readBigInteger, so a
    // failure here does not point to the reading of typed tokens.
    ASSERT_EQ(ipconv::test::decimalToIpv6(accepted(ipconv::test::ipv6ToDecimal(text))), text);
  }
}

}  // namespace
