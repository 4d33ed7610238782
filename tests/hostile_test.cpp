// Hostile input piped through the real executable: 16 MiB tokens and
// choice lines, NUL and high bytes, unusual whitespace and input cut short
// at every byte. Each run must give exactly the dialogue the program
// defines, exit with status 0 and write nothing to standard error.
//
// The command defaults to the native build; IPCONV_DIALOGUE_COMMAND (words
// split at blanks) runs the same inputs on another build, as for the
// dialogue transcripts. CRLF line ends in the output are read as LF.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/expected_text.h"
#include "support/program_run.h"
#include "support/text_difference.h"

namespace {

// The same input through the menu loop in-process.
std::string inProcess(const std::string& input) {
  const ipconv::test::ProgramRun run = ipconv::test::runMenuInProcess(input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  return run.out;
}

void expectDialogue(const std::string& input, const std::string& expected) {
  const ipconv::test::ProgramRun result = ipconv::test::runProgram(IPCONV_DEFAULT_EXE, input);
  // A 16 MiB mismatch would flood the log; where it begins says enough.
  if (result.out.size() > 4096 || expected.size() > 4096) {
    EXPECT_TRUE(result.out == expected) << ipconv::test::firstDifference(result.out, expected);
  } else {
    EXPECT_EQ(result.out, expected);
  }
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// One dialogue of a table: its whole input, the whole output, and why.
struct DialogueRow {
  std::string input;
  std::string expected;
  const char* note;
};

void expectRows(const std::vector<DialogueRow>& rows) {
  for (const DialogueRow& row : rows) {
    SCOPED_TRACE(row.note);
    expectDialogue(row.input, row.expected);
  }
}

const std::string kMenu = ipconv::test::menuAndPrompt();
const std::string kInvalidChoice(ipconv::test::kInvalidChoiceLine);

std::string promptOf(std::size_t entry) {
  return std::string(ipconv::test::kExpectedEntries.at(entry - 1).prompt);
}

// One entry run on one token, then 13: the output of that dialogue.
std::string oneEntry(std::size_t entry, const std::string& line) {
  return kMenu + promptOf(entry) + line + "\n" + kMenu;
}

constexpr std::size_t kHuge = std::size_t{16} << 20U;

const char* const kIpv4 = "Error: Invalid IPv4 address";
const char* const kMapped = "Error: Invalid IPv4-mapped IPv6 address";
const char* const k6to4 = "Error: Invalid 6to4 IPv6 address";
const char* const kIpv6 = "Error: Invalid IPv6 address";
const char* const kStoul = "Error: stoul";
const char* const kRange32 = "Error: Decimal value must be between 0 and 4294967295";
const char* const kRange128 = "Error: Decimal value is out of range for IPv6 conversion";
const char* const kBadDecimal = "Error: Unexpected character encountered in input.";
const char* const kLength32 = "Error: Binary string must be 32 bits long";
const char* const kLength128 = "Error: Binary string must be 128 bits long";

struct HugeToken {
  char fill;
  const char* name;
  const char* note;
  std::array<std::string, 12> lines;  // what entries 1 to 12 print for it
};

// Named in the test's title, not dumped as bytes.
void PrintTo(const HugeToken& token, std::ostream* out) { *out << token.name; }

// A token far longer than any address, at every entry: each answers with
// its own line and reads the whole token to do so.
class HugeTokens : public testing::TestWithParam<HugeToken> {};

TEST_P(HugeTokens, AtEveryEntry) {
  const HugeToken& token = GetParam();
  const std::string text(kHuge, token.fill);
  for (std::size_t entry = 1; entry <= 12; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry) + ": " + token.note);
    expectDialogue(std::to_string(entry) + "\n" + text + "\n13\n",
                   oneEntry(entry, token.lines.at(entry - 1)));
  }
}

// 16 MiB of zeros is a number: zero, in decimal at entry 6 and in octal at
// entry 8. Every other token here is no address and no number in range.
INSTANTIATE_TEST_SUITE_P(
    Fills, HugeTokens,
    testing::Values(HugeToken{'9',
                              "AllNines",
                              "a number far above any range",
                              {kIpv4, kMapped, kIpv4, k6to4, kIpv4, kRange32, kIpv6, kRange128,
                               kIpv4, kLength32, kIpv6, kLength128}},
                    HugeToken{'1',
                              "AllOnes",
                              "bits, but far too many",
                              {kIpv4, kMapped, kIpv4, k6to4, kIpv4, kRange32, kIpv6, kRange128,
                               kIpv4, kLength32, kIpv6, kLength128}},
                    HugeToken{':',
                              "AllColons",
                              "IPv6 punctuation only",
                              {kIpv4, kMapped, kIpv4, k6to4, kIpv4, kStoul, kIpv6, kBadDecimal,
                               kIpv4, kLength32, kIpv6, kLength128}},
                    HugeToken{'.',
                              "AllDots",
                              "IPv4 punctuation only",
                              {kIpv4, kMapped, kIpv4, k6to4, kIpv4, kStoul, kIpv6, kBadDecimal,
                               kIpv4, kLength32, kIpv6, kLength128}},
                    HugeToken{'0',
                              "AllZeros",
                              "the number zero",
                              {kIpv4, kMapped, kIpv4, k6to4, kIpv4, "Converted to IPv4: 0.0.0.0",
                               kIpv6, "Converted to IPv6: 0000:0000:0000:0000:0000:0000:0000:0000",
                               kIpv4, kLength32, kIpv6, kLength128}}),
    [](const testing::TestParamInfo<HugeToken>& param) { return std::string(param.param.name); });

// 16 MiB of blanks and tabs on the token's line are skipped, and the short
// token after them converts as usual.
TEST(HugeBlanks, LongBlankLineBeforeAShortToken) {
  struct Row {
    std::string token;
    std::string line;
  };
  const std::array<Row, 12> rows = {{
      {"192.168.1.1", "Converted to IPv6: ::ffff:c0a8:0101"},
      {"::ffff:c0a8:0101", "Converted back to IPv4: 192.168.1.1"},
      {"192.168.1.1", "Converted to 6to4 IPv6: 2002:c0a8:0101:0:0:0:0:0"},
      {"2002:c0a8:0101:0:0:0:0:0", "Converted back to IPv4: 192.168.1.1"},
      {"192.168.1.1", "Converted to Decimal: 3232235777"},
      {"3232235777", "Converted to IPv4: 192.168.1.1"},
      {"2001:db8::1", "Converted to Decimal: 42540766411282592856903984951653826561"},
      {"0x1f", "Converted to IPv6: 0000:0000:0000:0000:0000:0000:0000:001f"},
      {"1.2.3.4", "Converted to Binary: 00000001000000100000001100000100"},
      {"11000000101010000000000100000001", "Converted to IPv4: 192.168.1.1"},
      {"::1", "Converted to Binary: " + std::string(127, '0') + "1"},
      {std::string(128, '1'), "Converted to IPv6: ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
  }};
  std::string blanks(kHuge, ' ');
  for (std::size_t i = 0; i < blanks.size(); i += 2) {
    blanks[i] = '\t';
  }
  for (std::size_t entry = 1; entry <= 12; ++entry) {
    const Row& row = rows.at(entry - 1);
    SCOPED_TRACE("entry " + std::to_string(entry) + ": " + row.token);
    expectDialogue(std::to_string(entry) + "\n" + blanks + row.token + "\n13\n",
                   oneEntry(entry, row.line));
  }
}

// A choice line of 16 MiB: too large a number is an invalid choice, and
// its whole line is discarded; leading zeros, however many, are still 7.
TEST(HugeChoices, Table) {
  const std::string digits(kHuge, '7');
  const std::string zeros(kHuge, '0');
  const std::vector<DialogueRow> rows = {
      {digits + "\n13\n", kMenu + kInvalidChoice + kMenu, "far above a 32-bit int"},
      {digits + " 1 192.168.1.1\n13\n", kMenu + kInvalidChoice + kMenu,
       "the rest of the line goes with it"},
      {zeros + "7 ::1\n13\n", oneEntry(7, "Converted to Decimal: 1"), "leading zeros"},
      {"-" + digits + "\n13\n", kMenu + kInvalidChoice + kMenu, "far below"},
  };
  expectRows(rows);
}

// NUL and bytes 0x80 to 0xFF are no whitespace: they stay in the token or
// spoil the choice, and never end the program or reach standard error.
TEST(OddBytes, Table) {
  using namespace std::string_literals;
  const std::vector<DialogueRow> rows = {
      {"1\n192.168.1.1\0\n13\n"s, oneEntry(1, kIpv4), "NUL after an address"},
      {"1\n\0"s
       "192.168.1.1\n13\n",
       oneEntry(1, kIpv4), "NUL before an address"},
      {"7\n::1\xff\n13\n", oneEntry(7, kIpv6), "0xFF after an address"},
      {"8\n1\0"s
       "2\n13\n",
       oneEntry(8, kBadDecimal), "NUL inside a number"},
      {"6\n12\x80\n13\n", oneEntry(6, "Converted to IPv4: 0.0.0.12"),
       "0x80 ends the decimal value like any non-digit"},
      {"10\n" + std::string(31, '0') + "\xc3\xa9\n13\n", oneEntry(10, kLength32),
       "length counts bytes: 32 characters, one of them two bytes long"},
      {"10\n" + std::string(31, '0') + "\xe9\n13\n",
       oneEntry(10, "Error: bitset::_M_copy_from_ptr"), "one high byte among 32"},
      {"12\n" + std::string(64, '1') + "\0"s + std::string(63, '1') + "\n13\n",
       oneEntry(12, "Error: bitset::_M_copy_from_ptr"), "NUL among 128"},
      {"\0\n13\n"s, kMenu + kInvalidChoice + kMenu, "NUL as the choice"},
      {"\x80\xff\n13\n", kMenu + kInvalidChoice + kMenu, "high bytes as the choice"},
      {"1\0 192.168.1.1\n13\n"s, oneEntry(1, kIpv4), "NUL right after the choice is the token"},
      {"\xef\xbb\xbf"
       "13\n",
       kMenu + kInvalidChoice + kMenu + "\n",
       "a byte order mark spoils the choice, and its line goes with it"},
  };
  expectRows(rows);
}

// Carriage return, vertical tab and form feed are whitespace to both reads.
TEST(Whitespace, Table) {
  const std::string mapped = "Converted to IPv6: ::ffff:c0a8:0101";
  const std::vector<DialogueRow> rows = {
      {"1\r\n192.168.1.1\r\n13\r\n", oneEntry(1, mapped), "CRLF line ends"},
      {"1\r\n\r\n\r\n192.168.1.1\r\n13\r\n", oneEntry(1, mapped), "empty CRLF lines skipped"},
      {"\v1\f192.168.1.1\v\n\f13\n", oneEntry(1, mapped), "vertical tab and form feed"},
      {"1\r192.168.1.1\r13\r", kMenu + promptOf(1) + mapped + "\n" + kMenu + "\n",
       "bare CR: one line, so 13 is discarded with its rest and input ends"},
      {"5 \f10.0.0.1\n13\n", oneEntry(5, "Converted to Decimal: 167772161"),
       "form feed between choice and token"},
  };
  expectRows(rows);
}

// Lines far longer than any value, fed through a pipe as the program reads
// them: 1 GiB (64 MiB under another build, which runs slower) between two
// addresses, and as much with no newline at all, as `head -c 1G /dev/zero`
// gives. Such a line is refused as too long, with its line number and an
// empty output line, the lines around it are converted, and the program's
// memory stays small: it keeps no more of a line than the longest value.
TEST(LongLines, AreReadPastInSmallMemory) {
  const bool anotherBuild = std::getenv("IPCONV_DIALOGUE_COMMAND") != nullptr;
  const std::size_t size = anotherBuild ? std::size_t{64} << 20U : std::size_t{1} << 30U;
  struct Row {
    const char* note;
    std::string before;
    char fill;
    std::string after;
    std::string out;
    std::string err;
  };
  const std::vector<Row> rows = {
      {"between two addresses", "10.0.0.1\n", 'x', "\n10.0.0.2\n", "167772161\n\n167772162\n",
       "ipconv: line 2: line too long (over 65536 bytes)\n"},
      {"NUL bytes and no newline", "", '\0', "", "\n",
       "ipconv: line 1: line too long (over 65536 bytes)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    const ipconv::test::ProgramRun run = ipconv::test::runProgramFedBy(
        IPCONV_DEFAULT_EXE, {"ipv4-to-decimal"}, [&row, size](int pipe) {
          const auto put = [pipe](const std::string& bytes) {
            for (std::size_t done = 0; done < bytes.size();) {
              const ssize_t wrote = write(pipe, bytes.data() + done, bytes.size() - done);
              if (wrote <= 0) {
                return false;
              }
              done += static_cast<std::size_t>(wrote);
            }
            return true;
          };
          const std::string block(std::size_t{1} << 20U, row.fill);
          bool open = put(row.before);
          for (std::size_t sent = 0; open && sent < size; sent += block.size()) {
            open = put(block);
          }
          if (open) {
            put(row.after);
          }
        });
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.status, 1);
#ifndef __SANITIZE_ADDRESS__  // its shadow memory alone is larger
    if (!anotherBuild) {      // Wine's own memory would be measured
      EXPECT_LT(run.peakKiB, 8000) << "peak resident memory in KiB";
    }
#endif
  }
}

// A short dialogue cut after every byte: the executable must say exactly
// what the menu loop says for that input in-process, and a few cuts are
// also spelled out here so that the two cannot agree on a wrong answer.
TEST(CutShort, EveryPrefixOfADialogue) {
  const std::string dialogue = "1\n192.168.1.1\n8 0x1f\n13\n";
  for (std::size_t length = 0; length <= dialogue.size(); ++length) {
    const std::string prefix = dialogue.substr(0, length);
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    expectDialogue(prefix, inProcess(prefix));
  }

  const std::string mapped = "Converted to IPv6: ::ffff:c0a8:0101\n";
  const std::string entry8 = "Enter Decimal value: Converted to IPv6: ";
  struct Row {
    std::size_t length;
    std::string expected;
    const char* note;
  };
  const std::vector<Row> rows = {
      {0, kMenu + "\n", "no input: the menu and one newline"},
      {1, kMenu + "\n", "a choice read that meets the end of input ends the program"},
      {2, kMenu + promptOf(1) + "\n",
       "the token never comes: the prompt gets its end of line and nothing is converted"},
      {9, kMenu + promptOf(1) + kIpv4 + "\n" + kMenu + "\n", "192.168 is no address"},
      {13, kMenu + promptOf(1) + mapped + kMenu + "\n", "no newline after the address"},
      {18,
       kMenu + promptOf(1) + mapped + kMenu + entry8 + "0000:0000:0000:0000:0000:0000:0000:0000\n" +
           kMenu + "\n",
       "0x alone is zero"},
      {19,
       kMenu + promptOf(1) + mapped + kMenu + entry8 + "0000:0000:0000:0000:0000:0000:0000:0001\n" +
           kMenu + "\n",
       "0x1"},
      {22,
       kMenu + promptOf(1) + mapped + kMenu + entry8 + "0000:0000:0000:0000:0000:0000:0000:001f\n" +
           kMenu + "\n",
       "the 1 of 13 meets the end of input: no half request is run"},
      {23,
       kMenu + promptOf(1) + mapped + kMenu + entry8 + "0000:0000:0000:0000:0000:0000:0000:001f\n" +
           kMenu + "\n",
       "13 without a newline: the end of input ends it with one newline"},
      {24,
       kMenu + promptOf(1) + mapped + kMenu + entry8 + "0000:0000:0000:0000:0000:0000:0000:001f\n" +
           kMenu,
       "the whole dialogue"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + " bytes: " + row.note);
    expectDialogue(dialogue.substr(0, row.length), row.expected);
  }
}

}  // namespace
