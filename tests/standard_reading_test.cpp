// The standard readings: IPv6 against glibc's inet_pton over every join of
// a few pieces and over seeded random texts; each refusal's message and
// position; numbers and binary texts against an independent model.
#include <arpa/inet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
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

namespace {

using ipconv::Uint128;

// The peer's verdict on one text. The bits mean something only when ok is set, and
// expectAsInetPton compares them only then.
struct Pton {
  bool ok = false;
  Uint128 bits = 0;
};

// Runs glibc's reading as the model. It takes a C string, so a text with a NUL inside would be cut
// short there; the texts built in these tests hold none.
Pton inetPton6(const std::string& text) {
  std::array<unsigned char, 16> bytes{};
  Pton result;
  // inet_pton returns 1 only for a text it takes and 0 for a malformed one, hence the comparison
  // with 1.
  result.ok = inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1;
  // The bytes come in network order, highest first, so shifting before each one rebuilds the
  // value: ::1 gives 1, and in 2001:: the byte 0x20 ends up in the top eight bits.
  for (const unsigned char byte : bytes) {
    result.bits = (result.bits << 8U) | byte;
  }
  return result;
}

// Holds readIpv6 to both halves of glibc's answer: whether the text is taken at all, and the value
// it stands for.
void expectAsInetPton(const std::string& text) {
  const Pton expected = inetPton6(text);
  const auto read = ipconv::readIpv6(text);
  // A mismatch leaves this function here, before value() could be called on a refusal. The
  // caller's loop still goes on to its next text.
  ASSERT_EQ(read.ok(), expected.ok)
      << "'" << text << "'" << (read ? "" : ": " + std::string(read.refusal().message));
  if (expected.ok) {
    EXPECT_TRUE(read.value().bits == expected.bits) << text;
  }
}

// Every join by ':' of 1 to 10 segments, each '', '1', 'ab' or '1.2.3.4':
// empty groups make "::" and every malformed colon run, dotted quads stand
// at every place. Letter case is mixed from a fixed seed. In these texts
// the two readings have nothing to differ on (see below), so they agree on
// every one, value included.
TEST(ReadIpv6, EveryJoinOfFewPiecesAgreesWithInetPton) {
  const std::array<std::string_view, 4> pieces = {"", "1", "ab", "1.2.3.4"};
  std::mt19937 random(4291);
  std::size_t texts = 0;
  for (std::size_t segments = 1; segments <= 10; ++segments) {
    // One index into pieces for each segment, counted up like an odometer in base 4 whose first
    // digit turns fastest. It starts at all zeros, so the first text of each length is made of
    // empty segments alone.
    std::vector<std::size_t> pick(segments, 0);
    for (;;) {
      std::string text;
      for (std::size_t i = 0; i < segments; ++i) {
        // Colons stand only between segments, so the empty ones make the colon runs: "", "", "1"
        // gives "::1", and a single empty segment gives the empty text.
        if (i > 0) {
          text += ':';
        }
        std::string piece(pieces.at(pick[i]));
        for (char& c : piece) {
          // Among the characters of the pieces only letters are at or above 'a'; digits and dots
          // are below it. A random number is drawn for letters alone, so changing the pieces or
          // this order changes the case pattern of the texts that follow.
          if (c >= 'a' && random() % 2 == 0) {
            c = static_cast<char>(c - 'a' + 'A');
          }
        }
        text += piece;
      }
      expectAsInetPton(text);
      ++texts;
      std::size_t digit = 0;
      // Adds one with carry: a digit that reaches 4 goes back to 0 and the next one is raised, so
      // {3, 0} becomes {0, 1}. The bound is tested first, which keeps pick[digit] in range after
      // the last digit.
      while (digit < segments && ++pick[digit] == pieces.size()) {
        pick[digit++] = 0;
      }
      // The carry ran past the last digit, so every combination of this length has been used.
      if (digit == segments) {
        break;
      }
    }
  }
  // Guards the odometer itself: a loop that stopped early would otherwise pass with fewer texts.
  // The sum is 4 * (4^10 - 1) / 3 = 1398100.
  EXPECT_EQ(texts, std::size_t{1398100}) << "4 + 4^2 + ... + 4^10 texts";
}

// A dotted quad with a leading zero in a byte: the standard reading takes
// it as decimal, as the rest of ipconv does; glibc refuses it. That is the
// one difference by design (neither takes a zone such as "%eth0").
bool hasLeadingZeroByte(const std::string& text) {
  // Written as i + 1 < size because size() - 1 would wrap around for an empty text.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const bool startsNumber = i == 0 || text[i - 1] == '.' || text[i - 1] == ':';
    if (startsNumber && text[i] == '0' && text[i + 1] >= '0' && text[i + 1] <= '9' &&
        text.find('.') != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Random texts strung from address pieces and stray bytes.
TEST(ReadIpv6, RandomTextsAgreeWithInetPton) {
  const std::array<std::string_view, 12> pieces = {
      ":",        "::", "0", "1", "ffff", "FfFf", "12345", "1.2.3.4", "255.255.255.255",
      "01.2.3.4", "g",  "%1"};
  std::mt19937 random(2026);
  for (int round = 0; round < 300000; ++round) {
    std::string text;
    // From 0 to 11 pieces; none gives the empty text.
    const std::size_t count = random() % 12;
    for (std::size_t i = 0; i < count; ++i) {
      text += pieces.at(random() % pieces.size());
    }
    if (hasLeadingZeroByte(text)) {
      continue;
    }
    expectAsInetPton(text);
  }
  // Random addresses written in full, compressed and with a dotted tail.
  std::mt19937_64 wide(6);
  for (int round = 0; round < 100000; ++round) {
    const Uint128 bits = (static_cast<Uint128>(wide()) << 64U) | wide();
    // Every third address has bits 48 to 79 cleared, which are its fourth and fifth groups:
    // 1:2:3:4:5:6:7:8 would become 1:2:3::6:7:8. Two neighbouring zero groups hardly ever come up
    // in 128 random bits, so without this the short form would almost never be written with "::".
    const ipconv::Ipv6 address{round % 3 == 0 ? bits & ~(Uint128{0xFFFFFFFFU} << 48U) : bits};
    for (auto* const write : {ipconv::appendShortIpv6, ipconv::appendFullIpv6}) {
      const std::string text = ipconv::textOf(write, address);
      expectAsInetPton(text);
      // Agreement with glibc alone would miss a writer that prints a well-formed text of another
      // address; this compares with the address that was written.
      EXPECT_TRUE(ipconv::readIpv6(text).value() == address) << text;
    }
  }
}

using ipconv::test::expectRefusals;

namespace message = ipconv::message;

// Each row gives the text, its refusal, the position and a note. Positions count from 1; 0 is for
// the text as a whole, and a text that ends too soon is refused one past its end, as "1.2.3" at 6.
// A byte that is too large is reported at its first digit, one that is too long at its fourth
// digit. kByteAbove255 is indexed from 0, so [3] is the fourth byte.
TEST(ReadIpv4, RefusalsSayWhatAndWhere) {
  expectRefusals(
      ipconv::readIpv4,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {"1.2.3", message::kTooFewBytes, 6, "ends after three bytes"},
          {"1.2.3.4.5", message::kTooManyBytes, 8, "a fifth byte"},
          {"10.0.0.1:80", message::kPortAfter, 9, "a port after it"},
          {"10.0.0.1:65535", message::kPortAfter, 9, "the highest port"},
          {"10.0.0.1:123456", message::kUnexpected, 9, "six digits are no port"},
          {"10.0.0.1:", message::kUnexpected, 9, "a ':' and no port"},
          {"10.0.0.1:8x", message::kUnexpected, 9, "a port and more"},
          {"1..2.3", message::kExpectedDigit, 3, "an empty byte"},
          {"1.2.3.", message::kExpectedDigit, 7, "a trailing dot"},
          {"+1.2.3.4", message::kExpectedDigit, 1, "a sign"},
          {"1.2.3.0004", message::kByteTooLong, 10, "four digits, though its value is small"},
          {"1.2.3.256", message::kByteAbove255[3], 7, "the last byte too large"},
          {"300.2.3.4", message::kByteAbove255[0], 1, "the first byte too large"},
          {"1.2.3.4 ", message::kUnexpected, 8, "a blank after it"},
          {"1,2.3.4", message::kExpectedDot, 2, "another separator"},
          {"a.b.c.d", message::kExpectedDigit, 1, "letters"},
      });
  // 10, 1, 0 and 99 are 0A, 01, 00 and 63 in hex. Read as octal, 010 would be 8 and 099 no number
  // at all.
  EXPECT_EQ(ipconv::readIpv4("010.001.000.099").value().bits, 0x0A010063U)
      << "leading zeros are decimal";
}

// The reading without reasons takes exactly what readIpv4 takes: every
// text of up to eight characters over digits, dots and two other bytes
// (every kind of refusal above but the sign), and seeded random longer
// ones, byte values of 255 and 256 among them.
TEST(ReadDottedQuad, TakesWhatReadIpv4Takes) {
  // Compares acceptance first and the value only when both took the text. A failed ASSERT leaves
  // the lambda, not the test, so later texts are still tried.
  const auto agree = [](const std::string& text) {
    const auto quick = ipconv::readDottedQuad(text);
    const auto full = ipconv::readIpv4(text);
    ASSERT_EQ(quick.has_value(), full.ok()) << "'" << text << "'";
    if (quick) {
      ASSERT_EQ(quick->bits, full.value().bits) << "'" << text << "'";
    }
  };
  // Seven characters, so 7^8 = 5764801 texts at the greatest length. The shortest quad has seven
  // characters, which leaves room for one more: a second digit, a leading zero or a stray byte. A
  // quad with a three-digit byte needs nine and is left to the random texts below.
  constexpr std::string_view kAlphabet = "0129.x ";
  std::string text;
  for (std::size_t length = 0; length <= 8; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) {
      combinations *= kAlphabet.size();
    }
    text.assign(length, ' ');
    for (std::size_t n = 0; n < combinations; ++n) {
      // Reads n as a number in base 7, lowest digit first: for length 2, n = 9 gives the indexes 2
      // and 1, the text "21". Length 0 has one combination, the empty text.
      for (std::size_t i = 0, rest = n; i < length; ++i, rest /= kAlphabet.size()) {
        text[i] = kAlphabet[rest % kAlphabet.size()];
      }
      agree(text);
    }
  }
  std::mt19937_64 random(1217);
  constexpr std::string_view kPieces[] = {"0", "9", "25", "255", "256", "099", "0004", ".", "1"};
  for (int round = 0; round < 100000; ++round) {
    text.clear();
    // Up to nine pieces, where a quad needs at least seven, four numbers and three dots. Numbers
    // side by side merge, so "25" and "9" give 259, a value that no single piece holds.
    for (std::size_t n = random() % 10; n > 0; --n) {
      text += kPieces[random() % std::size(kPieces)];
    }
    agree(text);
  }
}

TEST(ReadIpv6, RefusalsSayWhatAndWhere) {
  expectRefusals(
      ipconv::readIpv6,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {":1::", message::kLeadingColon, 1, "one colon at the start"},
          {":", message::kLeadingColon, 1, "a colon alone"},
          {"1:", message::kTrailingColon, 2, "one colon at the end"},
          {"12345::", message::kGroupTooLong, 5, "five digits"},
          {"1::2::3", message::kSecondDoubleColon, 5, "two '::'"},
          {":::", message::kExpectedGroup, 3, "three colons"},
          {"1:g::", message::kExpectedGroup, 3, "not a hex digit"},
          {"1:2:3:4:5:6:7:8:9", message::kTooManyGroups, 17, "nine groups"},
          {"1:2:3:4:5:6:7", message::kTooFewGroups, 14, "seven groups and no '::'"},
          {"1:2:3:4::5:6:7:8", message::kEmptyDoubleColon, 8, "'::' for no group"},
          {"1:2:3:4:5:6:7:1.2.3.4", message::kTooManyGroups, 15, "a dotted quad after seven"},
          {"1:2:3:4:5:1.2.3.4", message::kDottedTooEarly, 11, "a dotted quad after five"},
          {"1.2.3.4::", message::kDottedTooEarly, 1, "a dotted quad first"},
          {"::1.2.3.256", message::kByteAbove255[3], 9, "the quad's own fault, in place"},
          {"::1.2.3", message::kTooFewBytes, 8, "a short quad"},
          {"fe80::1%eth0", message::kZoneIndex, 8, "a zone: only show takes one"},
          {"fe80::1%", message::kZoneIndex, 8, "a '%' alone still begins a zone"},
          {"1:2:3:4:5:6:7:8 ", message::kUnexpected, 16, "a blank after it"},
          {"::ffff:1.2.3.4:80", message::kPortAfter, 15, "a port after a dotted tail"},
      });
}

// Either family by its text: a dotted quad and a port is said to be
// that, where a ':' would otherwise make it an IPv6 text.
TEST(ReadAddress, APortAfterTheAddressIsSaidToBeOne) {
  expectRefusals([](std::string_view text) { return ipconv::readAddress(text); },
                 {
                     {"10.0.0.1:80", message::kPortAfter, 9, "a dotted quad and a port"},
                     {"::ffff:10.0.0.1:443", message::kPortAfter, 16, "a dotted tail and a port"},
                     {"1.2.3.4::", message::kDottedTooEarly, 1, "no port: an IPv6 text"},
                     {"1.2.3.4:5:6", message::kDottedTooEarly, 1, "more than a port"},
                     {"10.0.0.1.2:80", message::kTooManyBytes, 9, "five bytes and a port"},
                 });
}

TEST(ReadNumber, RefusalsSayWhatAndWhere) {
  const auto read32 = [](std::string_view text) { return ipconv::readNumber(text, 32); };
  const auto read128 = [](std::string_view text) { return ipconv::readNumber(text, 128); };
  // A bad digit outranks a value that is too large: "99999999999x" passes 32 bits long before its
  // end, yet is refused for the x at 12. Refusals for size have position 0, as no single digit is
  // at fault.
  expectRefusals(
      read32,
      {
          {"", message::kEmpty, 0, "nothing at all"},
          {"192.168.1.1", message::kNotDecimalDigit, 4, "an address is no number"},
          {"12abc", message::kNotDecimalDigit, 3, "trailing letters"},
          {"-1", message::kNotDecimalDigit, 1, "a sign"},
          {"+5", message::kNotDecimalDigit, 1, "a plus sign"},
          {"3.5", message::kNotDecimalDigit, 2, "a fraction"},
          {"1e5", message::kNotDecimalDigit, 2, "an exponent"},
          {"0x", message::kNoHexDigits, 3, "a prefix alone"},
          {"0x1g", message::kNotHexDigit, 4, "not a hex digit"},
          {"4294967296", message::kAbove32Bits, 0, "one past the largest"},
          {"0x100000000", message::kAbove32Bits, 0, "one past, in hex"},
          {"99999999999x", message::kNotDecimalDigit, 12, "a fault after the value grew too large"},
      });
  expectRefusals(
      read128,
      {
          {"340282366920938463463374607431768211456", message::kAbove128Bits, 0, "2^128"},
          {"0x100000000000000000000000000000000", message::kAbove128Bits, 0, "2^128 in hex"},
      });
  struct Row {
    const char* text;
    Uint128 value;
    const char* note;
  };
  for (const Row& row : std::vector<Row>{
           {"010", 10, "leading zeros are decimal"},
           {"0x1F", 31, "hex, upper case"},
           {"0X1f", 31, "the prefix in upper case"},
           {"0000000000000000000004294967295", 0xFFFFFFFFU, "zeros never make it too large"},
           {"0", 0, "zero"},
       }) {
    SCOPED_TRACE(std::string(row.text) + " (" + row.note + ")");
    ASSERT_TRUE(read32(row.text));
    EXPECT_TRUE(read32(row.text).value() == row.value);
  }
  // 2^128 - 1, the largest value there is, just below the one refused above.
  EXPECT_TRUE(read128("340282366920938463463374607431768211455").value() == ipconv::kUint128Max);
}

// Decimal and hex texts of random values of every width read back to the
// value; one more than the largest is refused.
TEST(ReadNumber, RandomValuesReadBack) {
  std::mt19937_64 random(128);
  for (int round = 0; round < 100000; ++round) {
    // A width from 1 to 128 keeps the shift below between 127 and 0; a shift by 128 would be
    // undefined. Without the shift nearly every value would be close to 128 bits wide and small
    // ones would hardly be tried.
    const unsigned width = 1 + static_cast<unsigned>(random() % 128);
    Uint128 value = (static_cast<Uint128>(random()) << 64U) | random();
    value >>= 128U - width;
    std::string decimal;
    // Takes digits from the low end and puts each in front: 305 grows as "5", "05", "305". The
    // test for an empty text lets the loop run once for zero, which gives "0".
    for (Uint128 rest = value; rest != 0 || decimal.empty(); rest /= 10) {
      decimal.insert(decimal.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    }
    std::string hex;
    for (Uint128 rest = value; rest != 0 || hex.empty(); rest >>= 4U) {
      hex.insert(hex.begin(), "0123456789abcdef"[static_cast<int>(rest & 0xFU)]);
    }
    // Picks the narrower reading whenever the value fits it, so both limits are exercised.
    const int fits = value <= 0xFFFFFFFFU ? 32 : 128;
    EXPECT_TRUE(ipconv::readNumber(decimal, fits).value() == value) << decimal;
    EXPECT_TRUE(ipconv::readNumber("0x" + hex, fits).value() == value) << hex;
    EXPECT_EQ(ipconv::readNumber(decimal, 32).ok(), value <= 0xFFFFFFFFU) << decimal;
  }
}

TEST(ReadBinary, LengthFirstThenEachDigit) {
  const auto read32 = [](std::string_view text) { return ipconv::readBinary(text, 32); };
  const auto read128 = [](std::string_view text) { return ipconv::readBinary(text, 128); };
  // The parentheses matter: with braces this would be a list of two characters, not 32 ones.
  const std::string ones(32, '1');
  // The length is judged before any digit, so a text of the wrong length is refused as a whole, at
  // 0, even with an x in it. At the right length the first bad digit counts: the 2 at 31, not the
  // x after it.
  expectRefusals(read32, {
                             {"", message::kNot32Bits, 0, "empty"},
                             {"0101", message::kNot32Bits, 0, "too short"},
                             {"0000000000000000000000000000000x1", message::kNot32Bits, 0,
                              "too long, whatever it holds"},
                             {"0000000000000000000000000000002x", message::kNotBinaryDigit, 31,
                              "the first bad digit"},
                         });
  expectRefusals(read128, {{"01", message::kNot128Bits, 0, "too short"}});
  EXPECT_TRUE(read32(ones).value() == 0xFFFFFFFFU);
  // The first digit is the highest bit, which 32 ones cannot show: 127 zeros and then a 1 must
  // give 1, not 2^127.
  EXPECT_TRUE(read128(std::string(127, '0') + "1").value() == 1);
}

}  // namespace
