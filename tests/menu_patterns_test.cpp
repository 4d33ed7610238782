// The four pattern checks, each over a table of texts with the reason each
// one is accepted or rejected, then against their regular expressions on
// every short text over small alphabets, on every one-byte edit of the
// accepted texts and on random texts built from address pieces.
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "gtest/gtest.h"
#include "support/menu_conversions.h"
#include "support/pattern_reference.h"

namespace {

// Runs the address pattern checks on fixed, exhaustive and random texts and fails where an answer
// is not the expected one. The tables go through expectAll, with expected answers written by hand;
// the agreement tests take theirs from the reference functions in kCheckPairs. The agreement tests
// differ in how they generate texts, but all of them end in compareWithReferences, whose results
// they add up. A counter passed by reference limits the messages of a run while the sum stays
// complete. The tests share no mutable state, so they can run in any order.
struct PatternCase {
  // A std::string rather than a C string, because a case may hold a NUL byte: the row that ends in
  // one passes its length, 8, so that the seven visible characters and the NUL all reach the
  // check.
  std::string text;
  bool accepted;
  const char* note;
};

using Check = bool (*)(std::string_view);

// Goes on after a wrong answer, since EXPECT_EQ does not end the function, so one run shows every
// row that fails.
void expectAll(Check check, const std::vector<PatternCase>& cases) {
  for (const PatternCase& c : cases) {
    // The check is a bare function pointer and the comparison prints only two booleans, so this
    // trace is what tells which row failed.
    SCOPED_TRACE(c.text + "  (" + c.note + ")");
    EXPECT_EQ(check(c.text), c.accepted);
  }
}

TEST(PatternIpv4, Table) {
  expectAll(ipconv::test::isValidIpv4,
            {
                {"0.0.0.0", true, "smallest"},
                {"255.255.255.255", true, "largest"},
                {"192.168.1.1", true, "ordinary"},
                {"1.2.3.004", true, "leading zeros in a part"},
                {"010.001.000.099", true, "leading zeros everywhere"},
                {"249.250.199.200", true, "each branch of the byte pattern"},
                {"", false, "empty"},
                {"256.1.1.1", false, "part above 255"},
                {"1.2.3.260", false, "last part above 255"},
                {"1.2.3", false, "three parts"},
                {"1.2.3.4.5", false, "five parts"},
                {"1.2.3.0004", false, "four digits even when small"},
                {"1.2.3.4.", false, "trailing dot"},
                {".1.2.3.4", false, "leading dot"},
                {"1..2.3", false, "empty part"},
                {" 1.2.3.4", false, "leading blank"},
                {"+1.2.3.4", false, "sign"},
                {"a.b.c.d", false, "letters"},
                {"1.2.3.4\n", false, "newline at the end"},
                {std::string("1.2.3.4\0", 8), false, "NUL at the end"},
            });
}

TEST(PatternIpv6, Table) {
  expectAll(ipconv::test::isValidIpv6,
            {
                {"::", true, "compressed, no groups"},
                {"::1", true, "compressed"},
                {"1::", true, "compressed"},
                {"fe80::", true, "compressed"},
                {"2001:db8::1", true, "compressed"},
                {"2001:DB8:0:0:0:0:0:1", true, "full form, upper case"},
                {"1:2:3:4:5:6:7:8", true, "full form"},
                {"1:2:3:4:5:6:7::", true, "compressed, seven groups"},
                {"::1:2:3:4:5:6:7", true, "compressed, seven groups"},
                {"1.2.3.4", true, "dotted tail alone"},
                {"999.999.999.999", true, "dotted tail values are not limited"},
                {"1::1.2.3.4", true, "dotted tail form"},
                {"64:ff9b::192.0.2.33", true, "dotted tail form"},
                {"1:2:3:4::1.2.3.4", true, "four groups before ::"},
                {"::1:", true, "trailing-colon form"},
                {"::1:2:3:4:5:6:7:", true, "trailing-colon form"},
                {":1.2.3.4", true, "single leading colon, no groups"},
                {":ffff:1.2.3.4", true, "single leading colon"},
                {":1:2:3:4:5:1.2.3.4", true, "single leading colon, five groups"},
                {"", false, "empty"},
                {"1::2:3:4:5:6:7:8", false, "eight groups besides ::"},
                {"::1.2.3.4", false, "dotted tail right after a leading ::"},
                {"::ffff:192.168.1.1", false, "dotted tail after :: and a group"},
                {"1:2:3:4:5:6:1.2.3.4", false, "too many groups before a dotted tail"},
                {"1:2:3:4:5::1.2.3.4", false, "too many groups before :: and a dotted tail"},
                {"1:2:3:4:5:6:7", false, "seven groups without ::"},
                {"1:2:3:4:5:6:7:8:9", false, "nine groups"},
                {"12345::", false, "five-digit group"},
                {"g::1", false, "not a hexadecimal digit"},
                {":", false, "a single colon"},
                {":::", false, "three colons"},
                {"1::2::3", false, "two ::"},
                {"1:2:3:4:5:6:7:8:", false, "colon after a full form"},
                {" ::1", false, "leading blank"},
            });
}

// Letter case matters in the prefix but not in the groups after it. The short form takes two or
// three groups of one to four digits, while "0:0:0:0:0:ffff:" wants exactly two groups of four
// digits, so "c0a8:101" passes after the first prefix and fails after the other.
TEST(PatternIpv4MappedIpv6, Table) {
  expectAll(ipconv::test::isValidIpv4MappedIpv6,
            {
                {"::ffff:c0a8:0101", true, "first form"},
                {"::ffff:c0a8:101", true, "groups of one to four digits"},
                {"::ffff:1:2:3", true, "three groups"},
                {"::ffff:C0A8:0101", true, "upper-case groups"},
                {"0000:0000:0000:0000:0000:ffff:c0a8:0101", true, "second form"},
                {"0:0:0:0:0:ffff:c0a8:0101", true, "third form"},
                {"", false, "empty"},
                {"::FFFF:c0a8:0101", false, "upper-case prefix"},
                {"::ffff:1", false, "one group only"},
                {"::ffff:1:2:3:4", false, "four groups"},
                {"::ffff:192.168.1.1", false, "dotted notation"},
                {"0:0:0:0:0:ffff:c0a8:101", false, "third form needs four-digit groups"},
                {"0:0:0:0:0:ffff:1:2:3", false, "third form takes two groups only"},
                {"0000:0000:0000:0000:0000:ffff:1", false, "one group only"},
                {"::ffff:c0a8:0101 ", false, "trailing blank"},
            });
}

TEST(Pattern6to4Ipv6, Table) {
  expectAll(ipconv::test::isValid6to4Ipv6,
            {
                {"2002:c0a8:0101:0:0:0:0:0", true, "the one form"},
                {"2002:C0A8:0101:0:0:0:0:0", true, "upper-case groups"},
                {"", false, "empty"},
                {"2002:c0a8:101:0:0:0:0:0", false, "three-digit group"},
                {"2002:c0a8:0101::", false, "compressed"},
                {"2002:c0a8:0101:0000:0000:0000:0000:0000", false, "zero groups with four digits"},
                {"2002:c0a8:0101:0:0:0:0:1", false, "non-zero last group"},
                {"2003:c0a8:0101:0:0:0:0:0", false, "another first group"},
                {"2002:c0a8:0101:0:0:0:0:0:", false, "trailing colon"},
            });
}

// A token far longer than any address: rejected by every check, without
// a pass that grows faster than the text.
TEST(PatternAll, HugeTextsAreRejected) {
  // Each fill is a character that occurs in valid addresses, so a check can't reject the text
  // merely for an unknown first character.
  for (const char fill : {'1', ':', '.', 'f'}) {
    // 2^20, or 1,048,576 characters. No time limit is asserted, so a pass that grows faster than
    // the text would show only as a slow run.
    const std::string text(1U << 20U, fill);
    SCOPED_TRACE(std::string(1, fill));
    EXPECT_FALSE(ipconv::test::isValidIpv4(text));
    EXPECT_FALSE(ipconv::test::isValidIpv6(text));
    EXPECT_FALSE(ipconv::test::isValidIpv4MappedIpv6(text));
    EXPECT_FALSE(ipconv::test::isValid6to4Ipv6(text));
  }
}

// ---- Agreement with the regular expressions.

struct CheckPair {
  const char* name;
  Check check;
  // Its answer counts as the right one: a mismatch is reported as what `check` should have
  // returned.
  Check reference;
};

// Every generated text goes through all four pairs, so a text built for one form also tests how
// the other three checks treat it.
const std::array<CheckPair, 4> kCheckPairs = {{
    {"isValidIpv4", ipconv::test::isValidIpv4, ipconv::test::matchesIpv4},
    {"isValidIpv6", ipconv::test::isValidIpv6, ipconv::test::matchesIpv6},
    {"isValidIpv4MappedIpv6", ipconv::test::isValidIpv4MappedIpv6,
     ipconv::test::matchesIpv4MappedIpv6},
    {"isValid6to4Ipv6", ipconv::test::isValid6to4Ipv6, ipconv::test::matches6to4Ipv6},
}};

// Returns the number of disagreements, after reporting the first few.
int compareWithReferences(const std::string& text, int& reported) {
  int disagreements = 0;
  for (const CheckPair& pair : kCheckPairs) {
    const bool expected = pair.reference(text);
    if (pair.check(text) != expected) {
      ++disagreements;
      // `reported` belongs to the caller and lasts over many texts, so the limit of ten messages
      // holds for a whole run, not for each text. Mismatches after the tenth are still counted in
      // the result.
      if (reported++ < 10) {
        ADD_FAILURE() << pair.name << "(\"" << text << "\") should be "
                      << (expected ? "true" : "false");
      }
    }
  }
  return disagreements;
}

// Every text of up to `maxLength` characters over `alphabet`: the text of
// length L numbered n spells n in base alphabet.size(), L digits long.
int compareAllTexts(const std::string& alphabet, std::size_t maxLength) {
  int reported = 0;
  int disagreements = 0;
  // Equals alphabet.size() to the power of `length`; it starts at 1 because there is exactly one
  // empty text, which is compared too.
  std::uint64_t count = 1;  // texts of the current length
  for (std::size_t length = 0; length <= maxLength; ++length) {
    std::string text(length, ' ');
    for (std::uint64_t n = 0; n < count; ++n) {
      std::uint64_t rest = n;
      // The lowest digit goes to the first character. With the alphabet "1:." and length 3, n = 5
      // gives 5 % 3 = 2, then 1, then 0, which spells ".:1". Each position is overwritten for
      // every n, so nothing remains of the text before.
      for (char& c : text) {
        c = alphabet[rest % alphabet.size()];
        rest /= alphabet.size();
      }
      disagreements += compareWithReferences(text, reported);
    }
    count *= alphabet.size();
  }
  return disagreements;
}

// The work grows as a power of the length, hence the two limits: three characters up to length 12
// make 797,161 texts, and six up to length 7 make 335,923, whereas six up to 12 would pass two
// billion. Eight groups need at least 15 characters, so the full IPv6 form is out of reach here
// and depends on the edge texts and the random ones.
TEST(PatternAgreement, EveryShortText) {
  // The shapes: colons, dots and one digit make every arrangement of
  // groups, "::" and dotted tails up to twelve characters.
  EXPECT_EQ(compareAllTexts("1:.", 12), 0);
  // Digits against letters: decimal-only dotted tails, hex-only groups,
  // a non-hex letter and a blank.
  EXPECT_EQ(compareAllTexts("0a:.G ", 7), 0);
}

// Every text at the edge of a form, and every text one edit away from
// one: where a hand-written reader and a regular expression part ways, it
// is at the edges.
TEST(PatternAgreement, EveryOneByteEditOfEdgeTexts) {
  const std::vector<std::string> edges = {
      "255.255.255.255",
      "010.001.000.099",
      "199.249.250.9",
      "2001:db8::1",
      "1:2:3:4:5:6:7:8",
      "1:2:3:4:5:6:7::",
      "::1:2:3:4:5:6:7",
      "1:2::3:4",
      "::",
      "64:ff9b::192.0.2.33",
      "1:2:3:4::1.2.3.4",
      "::1:2:3:4:5:6:7:",
      ":1:2:3:4:5:1.2.3.4",
      "999.999.999.999",
      "::ffff:c0a8:0101",
      "::ffff:1:2:3",
      "0000:0000:0000:0000:0000:ffff:c0a8:0101",
      "0:0:0:0:0:ffff:c0a8:0101",
      "2002:c0a8:0101:0:0:0:0:0",
      // Rejected, one group or one colon past a form's limit.
      "1:2:3:4:5::1.2.3.4",
      "1:2:3:4:5:6:1.2.3.4",
      ":1:2:3:4:5:6:1.2.3.4",
      "::1.2.3.4",
      "1::2:3:4:5:6:7:8",
      "1:2:3:4:5:6:7:8:9",
      "::1:2:3:4:5:6:7:8:",
      "::ffff:1:2:3:4",
      "0:0:0:0:0:ffff:c0a8:101",
  };
  // Holds both ends of each hexadecimal range (0 and 9, a and f, A and F), the letter just past
  // them in either case, both separators and a blank.
  const std::string alphabet = "0129afAFgG:. ";
  int reported = 0;
  int disagreements = 0;
  for (const std::string& text : edges) {
    disagreements += compareWithReferences(text, reported);
    // Runs one past the last character so that the insertion below can also append. Deleting and
    // replacing need a character at `at`, hence their guards; without the first, substr(at + 1)
    // would throw at the end of the text. For "::" this makes 2 deletions, 39 insertions and 26
    // replacements.
    for (std::size_t at = 0; at <= text.size(); ++at) {
      if (at < text.size()) {
        disagreements += compareWithReferences(text.substr(0, at) + text.substr(at + 1), reported);
      }
      for (const char c : alphabet) {
        disagreements += compareWithReferences(text.substr(0, at) + c + text.substr(at), reported);
        if (at < text.size()) {
          // A fresh copy for each character keeps the result one edit away from the edge text;
          // edits made in place would pile up.
          std::string replaced = text;
          replaced[at] = c;
          disagreements += compareWithReferences(replaced, reported);
        }
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
}

// Texts strung together from the pieces addresses are made of, so that
// long valid-looking texts of every form come up often.
TEST(PatternAgreement, RandomTextsFromAddressPieces) {
  // The colon is listed twice to be drawn twice as often, as groups need separators. Whole
  // prefixes and the run of zeros make the long forms reachable in few draws: "2002", ":", "ffff",
  // ":", "0db8", ":0:0:0:0:0" is already a complete 6to4 text.
  const std::vector<std::string> pieces = {"1",
                                           "f",
                                           "0",
                                           "00",
                                           "12",
                                           "abc",
                                           "FfFf",
                                           "0db8",
                                           "12345",
                                           "255",
                                           "256",
                                           "999",
                                           "1000",
                                           "2002",
                                           "ffff",
                                           "FFFF",
                                           "g",
                                           ":",
                                           ":",
                                           "::",
                                           ":::",
                                           ".",
                                           "1.2.3.4",
                                           "10.0.0.255",
                                           "1.2.3",
                                           " ",
                                           "::ffff:",
                                           "0:0:0:0:0:ffff:",
                                           "0000:0000:0000:0000:0000:ffff:",
                                           ":0:0:0:0:0"};
  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may map the engine's numbers differently in another one.
  std::mt19937 random(20261215U);
  // Both bounds are inclusive, so the upper one must be the last index, not the size.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  int reported = 0;
  int disagreements = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    // The number of pieces is drawn once, before the pieces themselves, and is at least 1, so the
    // empty text does not come up here.
    for (int n = length(random); n > 0; --n) {
      text += pieces[pick(random)];
    }
    disagreements += compareWithReferences(text, reported);
  }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
