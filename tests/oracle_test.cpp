// The conversions checked against implementations that share no code with
// them: the C library's inet_pton/inet_ntop, unsigned __int128 arithmetic
// and bit loops (support/oracle.h). Inputs are drawn from fixed seeds, so a
// failure always comes back the same way; exhaustive where that is cheap.
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/result.h"
#include "case_table.h"
#include "gtest/gtest.h"
#include "support/oracle.h"
#include "support/outcome.h"

namespace {

using ipconv::Ipv6Groups;
// The oracles and the outcome helpers, all written apart from the product.
using namespace ipconv::test;  // NOLINT(google-build-using-namespace)

// Adds two non-negative decimal texts digit by digit.
std::string addDecimal(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int digit = da + db + carry;
    sum += static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return sum;
}

const std::string kTwoTo128 = "340282366920938463463374607431768211456";

// ---- Random inputs.

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}

  std::uint64_t bits64() { return engine_(); }
  std::uint32_t bits32() { return static_cast<std::uint32_t>(engine_() >> 32U); }
  U128 bits128() { return (U128{engine_()} << 64U) | engine_(); }

  // Any bit length from 0 to 128, equally likely.
  U128 anyLength() {
    const unsigned length = between(0, 128);
    return length == 0 ? 0 : bits128() >> (128 - length);
  }
  bool coin() { return (engine_() & 1U) != 0; }

  // A number in [low, high].
  unsigned between(unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(engine_);
  }

  // Addresses with runs of zero groups, so that "::" has work to do.
  Ipv6Groups address() {
    Ipv6Groups groups{};
    for (std::uint16_t& slot : groups) {
      switch (between(0, 3)) {
        case 0:
          slot = 0;
          break;
        case 1:
          slot = static_cast<std::uint16_t>(between(0, 0xF));
          break;
        default:
          slot = static_cast<std::uint16_t>(between(0, 0xFFFF));
          break;
      }
    }
    return groups;
  }

  // One group as a user may type it: any letter case, leading zeros kept,
  // dropped or added.
  std::string group(unsigned value) {
    std::string digits = hexText(value, 1);
    digits.insert(0, between(0, 4 - static_cast<unsigned>(digits.size())), '0');
    for (char& c : digits) {
      if (c >= 'a' && coin()) {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return digits;
  }

  // A decimal number with zero to two leading zeros, at most three digits.
  std::string paddedByte(unsigned value) {
    std::string digits = std::to_string(value);
    digits.insert(0, between(0, 3 - static_cast<unsigned>(digits.size())), '0');
    return digits;
  }

 private:
  std::mt19937_64 engine_;
};

std::string dotted(const std::array<unsigned, 4>& bytes) {
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
         std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

constexpr int kRounds = 20000;

// ---- IPv4.

TEST(Ipv4Oracle, RandomAddressesAgreeWithInetAndOwnBits) {
  Draw draw(0x1b4a5e11);
  for (int round = 0; round < kRounds; ++round) {
    const std::uint32_t value = draw.bits32();
    const std::string text = inetIpv4Text(value);
    SCOPED_TRACE(text);
    ASSERT_EQ(inetIpv4(text), value);

    ASSERT_EQ(outcome(ipconv::test::ipv4ToDecimal(text)), std::to_string(value));
    ASSERT_EQ(ipconv::test::decimalToIpv4(value), text);

    const std::string bits = accepted(ipconv::test::ipv4ToBinary(text));
    ASSERT_EQ(bits, bitsOf(value, 32));
    ASSERT_EQ(outcome(ipconv::test::binaryToIpv4(bits)), text);

    // The mapped and 6to4 texts must carry the address where the C
    // library finds it, and come back to the same dotted quad.
    const std::string mapped = accepted(ipconv::test::ipv4ToIpv6(text));
    ASSERT_EQ(mapped, "::ffff:" + hexText(value >> 16U, 4) + ":" + hexText(value & 0xFFFFU, 4));
    const auto mappedGroups = inetIpv6(mapped);
    ASSERT_TRUE(mappedGroups.has_value());
    ASSERT_EQ(valueOf(*mappedGroups), (U128{0xFFFFU} << 32U) | value);
    ASSERT_EQ(outcome(ipconv::test::ipv6ToIpv4(mapped)), text);

    const std::string sixToFour = accepted(ipconv::test::ipv4To6to4(text));
    const auto sixToFourGroups = inetIpv6(sixToFour);
    ASSERT_TRUE(sixToFourGroups.has_value());
    ASSERT_EQ(valueOf(*sixToFourGroups), (U128{0x2002U} << 112U) | (U128{value} << 80U));
    ASSERT_EQ(outcome(ipconv::test::ipv6ToIpv4From6to4(sixToFour)), text);
  }
}

// Leading zeros in a dotted quad are decimal. The C library refuses them,
// so it reads the same numbers written without them.
TEST(Ipv4Oracle, LeadingZerosReadAsDecimal) {
  Draw draw(0x0ddba11);
  for (int round = 0; round < kRounds; ++round) {
    std::array<unsigned, 4> bytes{};
    std::string padded;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = draw.between(0, 255);
      padded += (i > 0 ? "." : "") + draw.paddedByte(bytes[i]);
    }
    SCOPED_TRACE(padded);
    const std::string plain = dotted(bytes);
    const auto value = inetIpv4(plain);
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(outcome(ipconv::test::ipv4ToDecimal(padded)), std::to_string(*value));
    ASSERT_EQ(outcome(ipconv::test::ipv4ToBinary(padded)), bitsOf(*value, 32));
    ASSERT_EQ(outcome(ipconv::test::ipv6ToIpv4(accepted(ipconv::test::ipv4ToIpv6(padded)))), plain);
    ASSERT_EQ(outcome(ipconv::test::ipv6ToIpv4From6to4(accepted(ipconv::test::ipv4To6to4(padded)))),
              plain);
  }
}

// Every byte value in every position, written with one, two and three
// digits where it fits; the other bytes vary with the position.
TEST(Ipv4Oracle, EveryBytePaddedInEveryPosition) {
  for (std::size_t position = 0; position < 4; ++position) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (std::size_t width = std::to_string(byte).size(); width <= 3; ++width) {
        std::array<unsigned, 4> bytes = {static_cast<unsigned>(17 * position + 1), 255,
                                         static_cast<unsigned>(position), 9};
        bytes[position] = byte;
        std::string text;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          std::string digits = std::to_string(bytes[i]);
          if (i == position) {
            digits.insert(0, width - digits.size(), '0');
          }
          text += (i > 0 ? "." : "") + digits;
        }
        SCOPED_TRACE(text);
        const auto value = inetIpv4(dotted(bytes));
        ASSERT_TRUE(value.has_value());
        ASSERT_TRUE(ipconv::test::isValidIpv4(text));
        ASSERT_EQ(outcome(ipconv::test::ipv4ToDecimal(text)), std::to_string(*value));
        ASSERT_EQ(outcome(ipconv::test::ipv4ToBinary(text)), bitsOf(*value, 32));
      }
    }
  }
}

// ---- IPv6 group reading.

// Checks every reading of `text` against the groups the C library or our
// own construction says it holds.
void expectIpv6Reading(const std::string& text, const Ipv6Groups& expected) {
  ASSERT_TRUE(ipconv::test::isValidIpv6(text));
  ASSERT_EQ(accepted(ipconv::test::readIpv6Groups(text)), expected);
  ASSERT_EQ(outcome(ipconv::test::ipv6ToDecimal(text)), decimalOf(valueOf(expected)));
  const std::string bits = accepted(ipconv::test::ipv6ToBinary(text));
  ASSERT_EQ(bits, bitsOf(valueOf(expected), 128));
  ASSERT_EQ(outcome(ipconv::test::binaryToIpv6(bits)), fullText(expected));
}

TEST(Ipv6Oracle, CompressedTextsWrittenByInetNtop) {
  Draw draw(0x5eed6);
  int checked = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Ipv6Groups groups = draw.address();
    const std::string text = inetIpv6Text(groups);
    // The C library writes ::a.b.c.d and ::ffff:a.b.c.d for some prefixes;
    // those forms are covered by the dotted tests below.
    if (text.find('.') != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(inetIpv6(text), groups);
    expectIpv6Reading(text, groups);
    ++checked;
  }
  EXPECT_GT(checked, kRounds / 2);  // the exclusion must not eat the sample
}

TEST(Ipv6Oracle, FullTextsInAnyCaseAndPadding) {
  Draw draw(0xf011);
  for (int round = 0; round < kRounds; ++round) {
    const Ipv6Groups groups = draw.address();
    std::string text;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      text += (i > 0 ? ":" : "") + draw.group(groups[i]);
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(inetIpv6(text), groups);
    expectIpv6Reading(text, groups);
  }
}

// "::" for a run of one to eight zero groups, wherever it stands.
TEST(Ipv6Oracle, DoubleColonPlacedAnywhere) {
  Draw draw(0xc0105);
  for (int round = 0; round < kRounds; ++round) {
    Ipv6Groups groups = draw.address();
    const unsigned start = draw.between(0, 7);
    const unsigned end = draw.between(start + 1, 8);
    std::fill(groups.begin() + start, groups.begin() + end, std::uint16_t{0});
    std::string text;
    for (unsigned i = 0; i < start; ++i) {
      text += draw.group(groups[i]) + ":";
    }
    text += start == 0 ? "::" : ":";
    for (unsigned i = end; i < 8; ++i) {
      text += draw.group(groups[i]) + (i < 7 ? ":" : "");
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(inetIpv6(text), groups);
    expectIpv6Reading(text, groups);
  }
}

// A dotted quad in an IPv6 text is the low 32 bits: alone, after one to
// four groups and "::", or after a single leading ':' and up to five groups
// (read as if that ':' were "::").
TEST(Ipv6Oracle, DottedQuadIsTheLowThirtyTwoBits) {
  Draw draw(0xd0775);
  for (int round = 0; round < kRounds; ++round) {
    const unsigned form = draw.between(0, 2);
    const unsigned count = form == 0 ? 0 : draw.between(form == 1 ? 1 : 0, form == 1 ? 4 : 5);
    Ipv6Groups expected{};
    std::string text = form == 2 ? ":" : "";
    std::string plain = form == 2 ? "::" : "";  // what the C library reads
    for (unsigned i = 0; i < count; ++i) {
      const auto group = static_cast<std::uint16_t>(draw.between(0, 0xFFFF));
      // After a leading ':' the groups sit just before the quad.
      expected[form == 2 ? 6 - count + i : i] = group;
      const std::string written = draw.group(group);
      text += written + ":";
      plain += written + ":";
    }
    if (form == 1) {
      text += ":";
      plain += ":";
    }
    if (form == 0) {
      plain = "::";
    }
    const std::string head = text;
    const std::string plainHead = plain;
    std::array<unsigned, 4> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = draw.between(0, 255);
      text += (i > 0 ? "." : "") + draw.paddedByte(bytes[i]);
    }
    plain += dotted(bytes);
    expected[6] = static_cast<std::uint16_t>((bytes[0] << 8U) | bytes[1]);
    expected[7] = static_cast<std::uint16_t>((bytes[2] << 8U) | bytes[3]);
    SCOPED_TRACE(text);
    ASSERT_EQ(inetIpv6(plain), expected) << plain;
    expectIpv6Reading(text, expected);

    // The pattern lets any three digits through, but a number above 255 is
    // no address, to the C library or to the group reading.
    std::array<unsigned, 4> tooBig = bytes;
    tooBig.at(draw.between(0, 3)) = draw.between(256, 999);
    SCOPED_TRACE(head + dotted(tooBig));
    ASSERT_TRUE(ipconv::test::isValidIpv6(head + dotted(tooBig)));
    ASSERT_FALSE(inetIpv6(plainHead + dotted(tooBig)).has_value());
    ASSERT_EQ(outcome(ipconv::test::readIpv6Groups(head + dotted(tooBig))),
              "Error: Invalid IPv6 address");
  }
}

// Every group value, written in every letter case and with every number of
// leading zeros, in a full text and in a compressed one.
TEST(Ipv6Oracle, EveryGroupInEveryWriting) {
  for (unsigned value = 0; value < 65536; ++value) {
    const std::string digits = hexText(value, 1);
    const std::size_t position = (value / 2) % 8;
    Ipv6Groups expected{};
    expected[position] = static_cast<std::uint16_t>(value);
    const std::string bits = bitsOf(valueOf(expected), 128);
    const std::string full = fullText(expected);
    for (std::size_t width = digits.size(); width <= 4; ++width) {
      const std::string padded = std::string(width - digits.size(), '0') + digits;
      std::vector<std::size_t> letters;
      for (std::size_t i = 0; i < padded.size(); ++i) {
        if (padded[i] >= 'a') {
          letters.push_back(i);
        }
      }
      for (unsigned mask = 0; mask < (1U << letters.size()); ++mask) {
        std::string group = padded;
        for (std::size_t bit = 0; bit < letters.size(); ++bit) {
          if ((mask >> bit & 1U) != 0) {
            group[letters[bit]] = static_cast<char>(group[letters[bit]] - 'a' + 'A');
          }
        }
        // Full form for even values, compressed around the group for odd.
        std::string text;
        if (value % 2 == 0) {
          for (std::size_t i = 0; i < 8; ++i) {
            text += (i > 0 ? ":" : "") + (i == position ? group : "0");
          }
        } else if (position == 0) {
          text = group + "::";
        } else {
          // "::" for the zeros before the group, the ones after written out.
          text = "::" + group;
          for (std::size_t i = position + 1; i < 8; ++i) {
            text += ":0";
          }
        }
        ASSERT_EQ(outcome(ipconv::test::ipv6ToBinary(text)), bits) << text;
      }
    }
    ASSERT_EQ(outcome(ipconv::test::binaryToIpv6(bits)), full);
  }
}

// ---- 128-bit values.

// The oracle's value as the library's type, put together from its halves.
ipconv::Uint128 asUint128(U128 value) {
  return (ipconv::Uint128(static_cast<std::uint64_t>(value >> 64U)) << 64U) |
         static_cast<std::uint64_t>(value);
}

TEST(Int128Oracle, DecimalTextsAgreeWithUnsignedInt128) {
  Draw draw(0x128);
  for (int round = 0; round < kRounds; ++round) {
    // Every bit length, not only values near 2^128.
    const U128 value = draw.anyLength();
    const Ipv6Groups groups = groupsOf(value);
    const std::string decimal = decimalOf(value);
    SCOPED_TRACE(decimal);
    ASSERT_EQ(outcome(ipconv::test::ipv6ToDecimal(fullText(groups))), decimal);
    ASSERT_EQ(ipconv::test::decimalToIpv6(asUint128(value)), fullText(groups));
  }
}

std::string readingOutcome(std::string_view token) {
  return outcome(ipconv::test::readBigInteger(token));
}

const std::string kRange128 = "out of range: Decimal value is out of range for IPv6 conversion";

TEST(Int128Oracle, BigIntegerReadingOfEveryRadix) {
  Draw draw(0xb16);
  for (int round = 0; round < kRounds; ++round) {
    const U128 value = draw.anyLength();
    std::string token;
    switch (draw.between(0, 2)) {
      case 0:
        token = decimalOf(value);
        break;
      case 1:  // the prefix '0' and maybe more leading zeros
        token = std::string(draw.between(1, 3), '0') + inRadix(value, 8);
        break;
      default: {
        std::string digits = std::string(draw.between(0, 2), '0') + inRadix(value, 16);
        for (char& c : digits) {
          if (c >= 'a' && draw.coin()) {
            c = static_cast<char>(c - 'a' + 'A');
          }
        }
        token = (draw.coin() ? "0x" : "0X") + digits;
        break;
      }
    }
    SCOPED_TRACE(token);
    ASSERT_EQ(readingOutcome(token), decimalOf(value));
    // The same number made negative is no address, unless it is zero.
    ASSERT_EQ(readingOutcome("-" + token), value == 0 ? "0" : kRange128);
  }
}

// Just above the largest address, in every radix: out of range, never
// reduced into range.
TEST(Int128Oracle, JustAboveTheLargestAddress) {
  Draw draw(0xabc);
  for (int round = 0; round < kRounds / 4; ++round) {
    const U128 excess = round < 100 ? U128(round) : draw.anyLength();
    const std::string decimal = addDecimal(kTwoTo128, decimalOf(excess));
    // 2^128 + excess in hexadecimal and octal, for the excesses that fit
    // below the next power of the radix.
    const std::string hex =
        "0x1" + std::string(32 - inRadix(excess, 16).size(), '0') + inRadix(excess, 16);
    SCOPED_TRACE(decimal);
    ASSERT_EQ(readingOutcome(decimal), kRange128);
    ASSERT_EQ(readingOutcome(hex), kRange128);
    if (excess < (U128{1} << 126U)) {
      const std::string octal = inRadix(excess, 8);
      ASSERT_EQ(readingOutcome("04" + std::string(42 - octal.size(), '0') + octal), kRange128);
    }
  }
  // The largest address itself still reads.
  const U128 largest = ~U128{0};
  ASSERT_EQ(readingOutcome(decimalOf(largest)), decimalOf(largest));
}

// A character outside the radix anywhere in the token refuses the whole
// token with the message of its radix.
TEST(Int128Oracle, OneBadCharacterAnywhere) {
  Draw draw(0xbad);
  const std::string badDecimal = "Error: Unexpected character encountered in input.";
  const std::string badRadix = "Error: Unexpected content found while parsing character string.";
  for (int round = 0; round < kRounds; ++round) {
    const U128 value = (draw.bits128() >> draw.between(0, 120)) | 1U;
    const unsigned radix = std::array<unsigned, 3>{10, 8, 16}[draw.between(0, 2)];
    const std::string prefix = radix == 8 ? "0" : radix == 16 ? "0x" : "";
    std::string digits = inRadix(value, radix);
    // Bytes that are not a digit of this radix (some are of another).
    const std::string outside = radix == 10 ? "+-.aeFx :\x80" : radix == 8 ? "89a-.+" : "gG-.xz";
    const char bad = outside[draw.between(0, static_cast<unsigned>(outside.size()) - 1)];
    digits.insert(draw.between(radix == 10 ? 1 : 0, static_cast<unsigned>(digits.size())), 1, bad);
    const std::string token = prefix + digits;
    SCOPED_TRACE(token);
    ASSERT_EQ(readingOutcome(token), radix == 10 ? badDecimal : badRadix);
  }
}

}  // namespace
