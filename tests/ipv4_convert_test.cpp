// IPv4 conversions: mapped and 6to4 texts, the 32-bit value and the binary
// text, and the reading of the number typed at "Decimal to IPv4".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "case_table.h"
#include "gtest/gtest.h"
#include "support/outcome.h"

namespace {

using ipconv::test::accepted;
using ipconv::test::andThen;
using ipconv::test::expectAll;
using ipconv::test::outcome;

// Drives the IPv4 conversions through tables whose rows hold an input, the expected text and a
// note on the case. An accepted value and a refusal share the expected column: a refusal is
// written as its message, so a change of wording fails a row just as a wrong address does. Typed
// decimal numbers take two steps, first read and then converted, while the other tables call a
// single conversion. The last test feeds the output of each writer to its reader, which the tables
// do only by hand-written pairs.
const std::string kBadIpv4 = "Error: Invalid IPv4 address";
const std::string kBadMapped = "Error: Invalid IPv4-mapped IPv6 address";
const std::string kBad6to4 = "Error: Invalid 6to4 IPv6 address";
// Unlike the other messages, this text has no "Error: " in front. Expected strings are matched
// whole, so the difference in prefix is part of what is tested.
const std::string kRange32 = "out of range: Decimal value must be between 0 and 4294967295";

// Each byte becomes two hex digits and two bytes make a group: 192.168 gives c0a8 and 1.1 gives
// 0101. The groups keep their leading zeros even when the value is zero. In the row with leading
// zeros, 010 is ten (0a) and 099 is 99 (63); read as octal, 010 would be 8 and 099 no number at
// all.
TEST(Ipv4ToMapped, Table) {
  expectAll(ipconv::test::ipv4ToIpv6,
            {
                {"192.168.1.1", "::ffff:c0a8:0101", "ordinary"},
                {"10.0.0.1", "::ffff:0a00:0001", "every byte takes two digits"},
                {"0.0.0.0", "::ffff:0000:0000", "zero"},
                {"255.255.255.255", "::ffff:ffff:ffff", "all ones"},
                {"010.001.000.099", "::ffff:0a01:0063", "leading zeros are decimal"},
                {"256.1.1.1", kBadIpv4, "byte above 255"},
                {"1.2.3", kBadIpv4, "three parts"},
                {"1.2.3.4.5", kBadIpv4, "five parts"},
                {"", kBadIpv4, "empty token"},
            });
}

// The prefix is matched as text in one of three spellings, with ffff in lower case, but the two
// groups after it are read by value in either case. So ::ffff:1:2 is 0001 and 0002, which split
// into the bytes 0.1 and 0.2. Exactly two groups must follow the prefix.
TEST(MappedToIpv4, Table) {
  expectAll(ipconv::test::ipv6ToIpv4,
            {
                {"::ffff:c0a8:0101", "192.168.1.1", "short prefix"},
                {"0000:0000:0000:0000:0000:ffff:c0a8:0101", "192.168.1.1", "long prefix"},
                {"0:0:0:0:0:ffff:c0a8:0101", "192.168.1.1", "zeros prefix"},
                {"::ffff:C0A8:0101", "192.168.1.1", "upper-case digits"},
                {"::ffff:0a00:0001", "10.0.0.1", "no leading zeros in the result"},
                {"::ffff:c0a8:101", "192.168.1.1", "short group read by value"},
                {"::ffff:1:2", "0.1.0.2", "both groups short"},
                {"0000:0000:0000:0000:0000:ffff:c0a8:1", "192.168.0.1", "long prefix, short group"},
                {"::ffff:ffff:ffff", "255.255.255.255", "all ones"},
                {"::ffff:1:2:3", kBadMapped, "three groups: no mapped address"},
                {"0000:0000:0000:0000:0000:ffff:1:2:3", kBadMapped, "three groups, long prefix"},
                {"::ffff:192.168.1.1", kBadMapped, "dotted notation"},
                {"2001:db8::1", kBadMapped, "not mapped"},
                {"::FFFF:c0a8:0101", kBadMapped, "upper-case prefix"},
                {"", kBadMapped, "empty token"},
            });
}

// The result is 2002, the two address groups at four digits each, then five single zeros. That
// mixed form matters, because ipv6ToIpv4From6to4 accepts this spelling and refuses others of the
// same address.
TEST(Ipv4To6to4, Table) {
  expectAll(ipconv::test::ipv4To6to4,
            {
                {"192.168.1.1", "2002:c0a8:0101:0:0:0:0:0", "ordinary"},
                {"10.0.0.1", "2002:0a00:0001:0:0:0:0:0", "every byte takes two digits"},
                {"0.0.0.0", "2002:0000:0000:0:0:0:0:0", "zero"},
                {"255.255.255.255", "2002:ffff:ffff:0:0:0:0:0", "all ones"},
                {"010.001.000.099", "2002:0a01:0063:0:0:0:0:0", "leading zeros are decimal"},
                {"256.1.1.1", kBadIpv4, "byte above 255"},
                {"", kBadIpv4, "empty token"},
            });
}

// The spelling is tested here, not the value: 2002:c0a8:0101:: names the same address as the first
// row and is still refused. A three-digit group is refused too, though the mapped reading accepts
// one. Only the case of the hex digits is free.
TEST(SixToFourToIpv4, Table) {
  expectAll(ipconv::test::ipv6ToIpv4From6to4,
            {
                {"2002:c0a8:0101:0:0:0:0:0", "192.168.1.1", "ordinary"},
                {"2002:C0A8:0101:0:0:0:0:0", "192.168.1.1", "upper-case digits"},
                {"2002:0a00:0001:0:0:0:0:0", "10.0.0.1", "no leading zeros in the result"},
                {"2002:c0a8:101:0:0:0:0:0", kBad6to4, "three-digit group"},
                {"2002:c0a8:0101::", kBad6to4, "compressed"},
                {"2002:c0a8:0101:0000:0000:0000:0000:0000", kBad6to4, "long zero groups"},
                {"2002:c0a8:0101:0:0:0:0:1", kBad6to4, "non-zero last group"},
                {"", kBad6to4, "empty token"},
            });
}

// The first byte weighs most: 192 * 2^24 + 168 * 2^16 + 1 * 256 + 1 = 3232235777. The all-ones row
// needs an unsigned 32-bit value, since a signed one would print -1.
TEST(Ipv4ToDecimal, Table) {
  expectAll(ipconv::test::ipv4ToDecimal,
            {
                {"192.168.1.1", "3232235777", "ordinary"},
                {"255.255.255.255", "4294967295", "never negative"},
                {"0.0.0.0", "0", "zero"},
                {"0.0.1.0", "256", "third byte"},
                {"010.001.000.099", "167837795", "leading zeros are decimal"},
                {"256.1.1.1", kBadIpv4, "byte above 255"},
                {"a.b.c.d", kBadIpv4, "letters"},
                {"", kBadIpv4, "empty token"},
            });
}

// Joins the two steps behind the typed number, so one table can check both. decimalToIpv4 returns
// plain text and has no way to refuse, so the refusals expected below come from the reading.
ipconv::Result<std::string> readAndConvert(std::string_view token) {
  return andThen(ipconv::test::readDecimalValue(token), ipconv::test::decimalToIpv4);
}

TEST(DecimalValueReading, Table) {
  // The count comes first and the parentheses matter: with braces this would be a string of two
  // characters. Twenty nines exceed 2^64 - 1 = 18446744073709551615, so the number does not fit
  // even a 64-bit integer.
  const std::string twentyNines(20, '9');
  expectAll(readAndConvert,
            {
                {"3232235777", "192.168.1.1", "ordinary"},
                {"4294967295", "255.255.255.255", "largest"},
                {"0004294967295", "255.255.255.255", "leading zeros keep it in range"},
                {"0", "0.0.0.0", "zero"},
                {"4294967296", kRange32, "2^32"},
                {"9999999999", kRange32, "ten digits, above the bound"},
                {twentyNines, kRange32, "twenty nines, never wrapped"},
                {"18446744073709551617", kRange32, "2^64 + 1 would wrap to 1 in 64 bits"},
                {"12abc", "0.0.0.12", "the rest of the token is ignored"},
                {"192.168.1.1", "0.0.0.192", "stops at the first dot"},
                {"3.5", "0.0.0.3", "no fractions"},
                {"+7", "0.0.0.7", "plus sign"},
                {"-0", "0.0.0.0", "minus zero is zero"},
                {"-000", "0.0.0.0", "minus zeros are zero"},
                {"-1", kRange32, "a negative number is no address"},
                {"-4294967295", kRange32, "never wrapped to 0.0.0.1"},
                {"abc", "Error: stoul", "letters"},
                {"+", "Error: stoul", "sign alone"},
                {"-", "Error: stoul", "sign alone"},
                {".5", "Error: stoul", "dot first"},
                {"+-1", "Error: stoul", "two signs"},
                {"", "Error: stoul", "empty token"},
            });
}

TEST(DecimalValueReading, MillionDigitTokens) {
  // The length of a token cannot decide its range. A million nines are out of range, while a
  // million zeros before a 7 still mean 7, and zeros after a minus sign still mean zero.
  EXPECT_EQ(outcome(readAndConvert(std::string(1000000, '9'))), kRange32);
  EXPECT_EQ(outcome(readAndConvert(std::string(1000000, '0') + "7")), "0.0.0.7");
  EXPECT_EQ(outcome(readAndConvert("-" + std::string(1000000, '0'))), "0.0.0.0");
}

TEST(Ipv4ToBinary, Table) {
  expectAll(ipconv::test::ipv4ToBinary,
            {
                {"0.0.0.0", std::string(32, '0'), "zero"},
                {"255.255.255.255", std::string(32, '1'), "all ones"},
                {"0.0.0.1", std::string(31, '0') + "1", "least significant bit last"},
                {"128.0.0.0", "1" + std::string(31, '0'), "most significant bit first"},
                {"1.2.3.4", "00000001000000100000001100000100", "leading zeros of each byte"},
                {"256.1.1.1", kBadIpv4, "byte above 255"},
                {"1.2.3", kBadIpv4, "three parts"},
            });
}

TEST(BinaryToIpv4, Table) {
  const std::string kLength = "Error: Binary string must be 32 bits long";
  // This is the wording of the exception libstdc++ throws from std::bitset, and it is expected as
  // it stands whatever the conversion uses inside.
  const std::string kBit = "Error: bitset::_M_copy_from_ptr";
  // Two checks run in a fixed order. Thirty-one twos have both faults and must report the length;
  // only a text of exactly 32 characters can report a bad one. The row with a dot inside is
  // therefore built as 15 + 1 + 16 characters.
  expectAll(ipconv::test::binaryToIpv4,
            {
                {std::string(32, '0'), "0.0.0.0", "zero"},
                {std::string(32, '1'), "255.255.255.255", "all ones"},
                {"11111111000000001111111100000000", "255.0.255.0", "alternating bytes"},
                {"11000000101010000000000100000001", "192.168.1.1", "ordinary"},
                {std::string(31, '0'), kLength, "31 characters"},
                {std::string(33, '0'), kLength, "33 characters"},
                {std::string(31, '2'), kLength, "length is tested before characters"},
                {"11111111.00000000.11111111.00000000", kLength, "dotted groups"},
                {"", kLength, "empty token"},
                {"2" + std::string(31, '0'), kBit, "a 2 first"},
                {std::string(31, '0') + "a", kBit, "a letter last"},
                {std::string(15, '0') + "." + std::string(16, '0'), kBit, "a dot inside"},
            });
}

// Every value of each byte position, through every IPv4 form and back.
TEST(Ipv4RoundTrips, EveryByteValueInEveryPosition) {
  for (unsigned position = 0; position < 4; ++position) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      // Position 0 is the leftmost byte and shifts by 24, position 3 shifts by 0. Byte 192 at
      // position 0 gives 3221225472, or 192.0.0.0. The operand is unsigned, so 255 << 24 does not
      // run into a sign bit.
      const std::uint32_t value = byte << (8U * (3U - position));
      // The text made here is the reference for the checks below. They compare strings, so the
      // readers must return this exact spelling, without leading zeros.
      const std::string text = ipconv::test::decimalToIpv4(value);
      SCOPED_TRACE(text);
      EXPECT_EQ(outcome(ipconv::test::ipv4ToDecimal(text)), std::to_string(value));
      // accepted hands the inner result on as a plain value for the second conversion, and outcome
      // turns the final result into text for comparison.
      EXPECT_EQ(outcome(ipconv::test::binaryToIpv4(accepted(ipconv::test::ipv4ToBinary(text)))),
                text);
      EXPECT_EQ(outcome(ipconv::test::ipv6ToIpv4(accepted(ipconv::test::ipv4ToIpv6(text)))), text);
      EXPECT_EQ(outcome(ipconv::test::ipv6ToIpv4From6to4(accepted(ipconv::test::ipv4To6to4(text)))),
                text);
    }
  }
}

}  // namespace
