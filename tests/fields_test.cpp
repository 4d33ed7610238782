// Fields and nulls on the command line, run in-process: a table of lines
// as tables and engines write them, seeded random lines of which only
// field N may change, show's table against its JSON for the same
// addresses, and env's lines through a real shell's eval.
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "convert/conversions.h"
#include "field_layer.h"
#include "gtest/gtest.h"
#include "session.h"
#include "show_format.h"
#include "support/text_difference.h"

namespace {

using ipconv::test::firstDifference;

// What one in-process run left behind, copied out of its streams so that a test can compare it
// after they are gone.
struct CliRun {
  std::string out;
  std::string err;
  // In the cases below: 0 when no value was refused or --null stood in for it, 1 after a refused
  // value, 2 for a command line that is not accepted.
  int status;
};

// Runs the command line against string streams, so no process or file is involved. `args` starts
// at the command, without a program name. With `input` left out, standard input is empty, as the
// runs that take their values from arguments need.
CliRun run(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = ipconv::runCommandLine(args, {in, out, err, false});
  return {out.str(), err.str(), status};
}

// One command line with what it reads and what it must give. Standard error is not compared here;
// `note` names the case when a check fails.
struct FieldCase {
  std::vector<std::string> args;
  std::string input;
  std::string output;
  int status;
  const char* note;
};

TEST(Fields, ReplaceAppendAndNulls) {
  const std::vector<FieldCase> cases = {
      {{"5", "-f", "2"}, "a\t10.0.0.1\tb\n", "a\t167772161\tb\n", 0, "the middle field"},
      {{"5", "--field=1"}, "10.0.0.1\n", "167772161\n", 0, "the only field"},
      {{"5", "-f", "3"}, "a\tb\t10.0.0.1\r\n", "a\tb\t167772161\r\n", 0, "CR LF kept"},
      {{"5", "-f", "2"}, "a\t 10.0.0.1 \tb\n", "a\t 167772161 \tb\n", 0, "blanks kept"},
      {{"5", "-f", "2"}, "a\t\tb\n", "a\t\tb\n", 0, "an empty field stays empty"},
      {{"5", "-f", "3"}, "a\t\t10.0.0.1\n", "a\t\t167772161\n", 0, "tabs are not runs"},
      {{"5", "-f", "2"}, "a\tx\tb\n", "a\t\tb\n", 1, "a refused value leaves an empty field"},
      {{"5", "-f", "3"}, "a\tb\n", "\n", 1, "a missing field is refused"},
      {{"5", "-f", "2", "--null", "\\N"}, "a\tx\tb\n", "a\t\\N\tb\n", 0, "refused is null"},
      {{"5", "-f", "2", "--null", "\\N"}, "a\t\\N\tb\n", "a\t\\N\tb\n", 0, "null stays null"},
      {{"5", "-f", "3", "--null", "\\N"}, "a\tb\n", "\\N\n", 0, "a missing field is null"},
      {{"5", "--null", "NULL"}, "x\n10.0.0.1\n\n", "NULL\n167772161\n\n", 0, "whole lines"},
      {{"5", "-f", "2", "-a"}, "a\t10.0.0.1\r\n", "a\t10.0.0.1\t167772161\r\n", 0, "appended"},
      {{"5", "-a"}, "10.0.0.1\n", "10.0.0.1\t167772161\n", 0, "the whole line appended to"},
      {{"5", "-d", ",", "-f", "2"}, "a,10.0.0.1,,b\n", "a,167772161,,b\n", 0, "a comma"},
      {{"5", "-d", " ", "-f", "2"},
       "  a   10.0.0.1  b\n",
       "  a   167772161  b\n",
       0,
       "blanks split as runs"},
      {{"show", "--json", "-f", "2", "--null", "\\N"}, "a\tx\n", "a\t\\N\n", 0, "show's nulls"},
      {{"5", "-f", "0"}, "", "", 2, "no field 0"},
      {{"5", "-d", "ab"}, "", "", 2, "one byte a delimiter"},
      {{"5", "--null"}, "", "", 2, "a null text is needed"},
      {{"show", "-f", "1"}, "", "", 2, "text blocks are no field"},
      {{"5", "-1"}, "", "\n", 1, "another word with '-' is a value"},
  };
  for (const FieldCase& each : cases) {
    const CliRun got = run(each.args, each.input);
    EXPECT_EQ(got.out, each.output) << each.note;
    EXPECT_EQ(got.status, each.status) << each.note;
  }
}

// Diagnostics stay with --null, and go with -q.
TEST(Fields, NullsStillReportUnlessQuiet) {
  // The value x is the third byte of its line, yet the diagnostic says "at 1": positions count
  // from the start of the field's value, not from the start of the line.
  const std::string input = "a\tx\n";
  EXPECT_EQ(run({"5", "-f", "2", "--null", "\\N"}, input).err,
            "ipconv: line 1: 'x': expected a decimal digit (at 1)\n");
  // Two options act together here: -q silences the diagnostic and --null brings the status to 0.
  // The last check drops --null and gets status 1 again.
  const CliRun quiet = run({"5", "-f", "2", "--null", "\\N", "-q"}, input);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(run({"5", "-q"}, "x\n").status, 1) << "-q alone keeps the status";
}

// A command's value() says whether it refused, and the field layer goes
// by that alone: a refused value is diagnosed once, and its place holds
// the command's stand-in, or --null's text without asking for the
// stand-in. The command here is no conversion, so nothing but what it
// reports can tell the layer that it refused.
class Refusing final : public ipconv::ValueCommand {
 public:
  // Counts each call, refused or not, so a test can see which values reached the command. A
  // refusal returns before anything is written to the output. A result ends with a newline, which
  // the layer must take off when it puts the result inside a row: a in field 2 becomes "1\ta!\t2".
  std::optional<ipconv::Refusal> value(ipconv::Session& session, std::string_view value,
                                       std::size_t /*lineNumber*/) override {
    ++asked;
    // The empty check must come first, since front() on an empty view is undefined.
    if (!value.empty() && value.front() == 'x') {
      return ipconv::Refusal{"begins with x", 1};
    }
    session.out() += std::string(value) + "!\n";
    return std::nullopt;
  }
  // Writes a text that differs from both a result and a null text, so the output shows which of
  // the three took the place. It ends with a newline, as a result does.
  void standInForRefusal(ipconv::Session& session, std::string_view value,
                         const ipconv::Refusal& /*refusal*/) override {
    ++standIns;
    session.out() += "refused(" + std::string(value) + ")\n";
  }
  // Both counters start at zero with each new object and are compared after a single run, so a
  // command must not be reused between cases.
  int asked = 0;
  int standIns = 0;
};

// Calls the layer directly, without parsing a command line, so the options are set by hand and the
// command's call counts can be checked beside the output.
TEST(FieldLayer, GoesByWhatValueReports) {
  struct Case {
    ipconv::LineOptions options;
    std::vector<std::string> arguments;  // none: the lines of `input`
    std::string input;
    std::string output;
    std::string err;
    int status;
    // Lower than the number of lines when the layer settles a line itself: a field equal to the
    // null text, or a row with too few fields, never reaches value().
    int asked;  // how many values the command was given
    int standIns;
    const char* note;
  };
  // Builds the options of one case. Field 0 means no field, so the whole line is the value, though
  // -f 0 is refused on the command line. Passing {} for `nulls` gives no null text at all, which
  // is not the same as an empty one.
  const auto with = [](std::size_t field, bool append, std::optional<std::string> nulls,
                       bool quiet = false) {
    ipconv::LineOptions options;
    options.field = field;
    options.append = append;
    options.nulls = std::move(nulls);
    options.quiet = quiet;
    return options;
  };
  const std::string lines = "a\nxb\n";
  const std::string rows = "1\ta\t2\n1\txb\t2\n";
  const std::string diagnostic = "ipconv: line 2: 'xb': begins with x (at 1)\n";
  // With "xb" as the null text, the second row passes through untouched: one value asked, no
  // diagnostic, status 0. Values given as arguments are diagnosed without a line number. Field 4
  // of a three-field row makes the layer refuse the row itself, so the command is asked nothing
  // and N replaces the whole line.
  const std::vector<Case> cases = {
      {with(0, false, {}), {}, lines, "a!\nrefused(xb)\n", diagnostic, 1, 2, 1, "no layer"},
      {with(0, false, "N"), {}, lines, "a!\nN\n", diagnostic, 0, 2, 0, "null, no stand-in"},
      {with(2, false, {}),
       {},
       rows,
       "1\ta!\t2\n1\trefused(xb)\t2\n",
       diagnostic,
       1,
       2,
       1,
       "the stand-in in the field's place"},
      {with(2, false, "N"),
       {},
       rows,
       "1\ta!\t2\n1\tN\t2\n",
       diagnostic,
       0,
       2,
       0,
       "the null text in the field's place"},
      {with(2, true, "N"),
       {},
       rows,
       "1\ta\t2\ta!\n1\txb\t2\tN\n",
       diagnostic,
       0,
       2,
       0,
       "the null text appended"},
      {with(2, false, "N", true),
       {},
       rows,
       "1\ta!\t2\n1\tN\t2\n",
       "",
       0,
       2,
       0,
       "-q: no diagnostic"},
      {with(2, false, "xb"),
       {},
       rows,
       "1\ta!\t2\n1\txb\t2\n",
       "",
       0,
       1,
       0,
       "the null text is not given to the command"},
      {with(2, false, {}),
       {"1\txb", "1\ta"},
       "",
       "1\trefused(xb)\n1\ta!\n",
       "ipconv: 'xb': begins with x (at 1)\n",
       1,
       2,
       1,
       "arguments"},
      {with(4, false, "N", true),
       {},
       rows,
       "N\nN\n",
       "",
       0,
       0,
       0,
       "no field 4: the layer's own refusal"},
  };
  for (const Case& each : cases) {
    // A new command for each case, so that its counts start from zero.
    Refusing command;
    std::istringstream in(each.input);
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        ipconv::runWithLineOptions(command, each.options, each.arguments, {in, out, err, false});
    EXPECT_EQ(out.str(), each.output) << each.note;
    EXPECT_EQ(err.str(), each.err) << each.note;
    EXPECT_EQ(status, each.status) << each.note;
    EXPECT_EQ(command.asked, each.asked) << each.note;
    EXPECT_EQ(command.standIns, each.standIns) << each.note;
  }
}

// Random lines of random fields, some of them addresses: every byte
// outside field N comes out as it was, and field N is the conversion's
// result for its value, or the null text.
TEST(Fields, OnlyFieldNChanges) {
  // Accepted addresses, some with blanks or a carriage return around them, mixed with an empty
  // text, the null text and texts that are no plain IPv4 address. No text holds a tab or a
  // newline, which would shift the field count that `rows` records.
  static const char* const kFieldTexts[] = {"",    "10.0.0.1",  " 192.168.1.1 ",   "x",
                                            "\\N", "1.2.3.4\r", "255.255.255.255", "a b",
                                            "::1", "010.0.0.9"};
  // A fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937_64 random(915);
  // The expected values come from calling this conversion directly, while the run below names it
  // "5". The comparison needs both names to mean the same conversion.
  const ipconv::Conversion& conversion = *ipconv::findConversion("ipv4-to-decimal");
  for (int round = 0; round < 300; ++round) {
    // Fields 1 to 4 against rows of 1 to 6 fields, so some rows lack the field asked for.
    const std::size_t field = 1 + random() % 4;
    std::string input;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t lines = 1 + random() % 20; lines > 0; --lines) {
      std::vector<std::string> row;
      for (std::size_t n = 1 + random() % 6; n > 0; --n) {
        row.emplace_back(kFieldTexts[random() % std::size(kFieldTexts)]);
        input += row.back();
        // n counts down, so the last field of a row is the one with n equal to 1, and it takes the
        // newline.
        input += n > 1 ? '\t' : '\n';
      }
      rows.push_back(row);
    }
    const CliRun got = run({"5", "--field", std::to_string(field), "--null", "\\N", "-q"}, input);
    std::string expected;
    for (const std::vector<std::string>& row : rows) {
      // A row without the field comes out as the null text alone; its other fields are dropped.
      if (row.size() < field) {
        expected += "\\N\n";
        continue;
      }
      for (std::size_t i = 0; i < row.size(); ++i) {
        std::string cell = row[i];
        // A cell that already is the null text stays as it is and must not reach the conversion,
        // which would be asked to read it as an address.
        if (i + 1 == field && cell != "\\N") {
          const std::size_t begin = cell.find_first_not_of(" \r");
          const std::size_t end = cell.find_last_not_of(" \r");
          const std::string value =
              begin == std::string::npos ? "" : cell.substr(begin, end - begin + 1);
          std::string result;
          // The conversion returns something only when it refuses, and fills `result` otherwise.
          // An empty value is not passed to it.
          const bool refused = !value.empty() && conversion.standard(value, result).has_value();
          // An empty cell stays empty instead of becoming null. Otherwise only the middle is
          // replaced; when the value reaches the end of the cell, end + 1 equals its size and
          // substr gives an empty text.
          cell = begin == std::string::npos
                     ? cell
                     : cell.substr(0, begin) + (refused ? "\\N" : result) + cell.substr(end + 1);
        }
        expected += cell;
        expected += i + 1 < row.size() ? '\t' : '\n';
      }
    }
    EXPECT_EQ(got.out, expected) << input;
    // Refused values and missing fields still give status 0, because --null turns them into data.
    EXPECT_EQ(got.status, 0);
  }
}

// Standard input is split a block at a time, an argument a line at a
// time: twenty thousand random rows (half a megabyte, many reads) give
// through standard input what they give as arguments, one by one, under
// each way of placing the value.
TEST(Fields, BlocksOfInputAsLinesOneByOne) {
  // No blank field: a blank line of input is a blank value, kept, and a
  // blank argument is refused.
  static const char* const kFieldTexts[] = {"10.0.0.1", " 192.168.1.1 ", "x",
                                            "\\N",      "1.2.3.4\r",     "255.255.255.255",
                                            "a b",      "  ::1  ",       "7.7.7.7 ,8.8.8.8"};
  // Each set has at least two words, since failures are labelled with options[1]. The rows are
  // joined by tabs, so the comma and blank sets cut the same lines elsewhere: a row without a
  // comma has no field 2 under "-d ,".
  const std::vector<std::vector<std::string>> optionSets = {
      {"-f", "2"},
      {"-f", "3", "--null", "\\N"},
      {"-f", "1", "-a"},
      {"-d", ",", "-f", "2", "--null", "-"},
      {"-d", " ", "-f", "2"},
      {"--null", "NULL"},
  };
  std::mt19937_64 random(1217);
  std::vector<std::string> lines;
  std::string input;
  for (int row = 0; row < 20000; ++row) {
    std::string line;
    for (std::size_t n = 1 + random() % 5; n > 0; --n) {
      line += kFieldTexts[random() % std::size(kFieldTexts)];
      line += n > 1 ? "\t" : "";
    }
    // The same rows are kept in two forms: separate texts without newlines for the arguments, and
    // one joined text for standard input.
    lines.push_back(line);
    input += line;
    input += row + 1 < 20000 ? "\n" : "";  // the last line has no newline
  }
  for (const std::vector<std::string>& options : optionSets) {
    // Only output and status are compared. Diagnostics could not match between the two runs, since
    // those for standard input name a line and those for arguments do not.
    std::vector<std::string> fromStdin = {"5", "-q"};
    fromStdin.insert(fromStdin.end(), options.begin(), options.end());
    std::vector<std::string> fromArguments = fromStdin;
    // Ends the options, so that each row after it is taken as a value whatever it begins with.
    fromArguments.emplace_back("--");
    fromArguments.insert(fromArguments.end(), lines.begin(), lines.end());
    const CliRun byBlocks = run(fromStdin, input);
    const CliRun oneByOne = run(fromArguments);
    // Compared inside EXPECT_TRUE, so that a failure prints the first difference and not two very
    // long texts.
    EXPECT_TRUE(byBlocks.out == oneByOne.out)
        << options[1] << " " << firstDifference(byBlocks.out, oneByOne.out);
    EXPECT_EQ(byBlocks.status, oneByOne.status) << options[1];
  }
}

// Lines too long to be values, one that a read holds whole and one that
// it does not, take no more than their place; the line numbers of
// diagnostics run on across reads.
TEST(Fields, LongLinesAndLineNumbersAcrossReads) {
  std::string input = "a\t10.0.0.1\n";
  input += "b\t" + std::string(100000, 'x') + "\n";
  input += "c\t" + std::string(300000, 'y') + "\n";
  for (int row = 4; row < 30000; ++row) {
    input += "e\t10.0.0.3\n";
  }
  input += "f\tbad\n";
  input += "d\t10.0.0.2";
  std::string tail;
  for (int row = 4; row < 30000; ++row) {
    tail += "e\t167772163\n";
  }
  const CliRun nulls = run({"5", "-f", "2", "--null", "N"}, input);
  // A line that is too long loses its first field as well: the whole line becomes N. The short
  // line with a bad value keeps its f, and only field 2 becomes N.
  const std::string expectedNulls = "a\t167772161\nN\nN\n" + tail + "f\tN\nd\t167772162\n";
  EXPECT_TRUE(nulls.out == expectedNulls) << firstDifference(nulls.out, expectedNulls);
  EXPECT_EQ(nulls.err,
            "ipconv: line 2: line too long (over 65536 bytes)\n"
            "ipconv: line 3: line too long (over 65536 bytes)\n"
            "ipconv: line 30000: 'bad': expected a decimal digit (at 1)\n");
  EXPECT_EQ(nulls.status, 0);
  const CliRun plain = run({"5", "-f", "2"}, input);
  // Without --null the long lines leave empty lines and the bad value an empty field, so the
  // number of lines out still equals the number in.
  const std::string expectedPlain = "a\t167772161\n\n\n" + tail + "f\t\nd\t167772162\n";
  EXPECT_TRUE(plain.out == expectedPlain) << firstDifference(plain.out, expectedPlain);
  EXPECT_EQ(plain.status, 1);
}

// ---- show's table and env.

// The members of one of show's JSON objects, flat: every value a string
// but "carried", kept as "via:ipv4" pairs joined by ','.
std::map<std::string, std::string> jsonMembers(const std::string& line) {
  std::map<std::string, std::string> members;
  // Starts past the opening brace.
  std::size_t at = 1;
  // Reads one quoted string. On entry `at` is on the opening quote; on return it is just past the
  // closing one, which is what the loop below relies on.
  const auto string = [&line, &at] {
    std::string text;
    for (++at; line[at] != '"'; ++at) {
      if (line[at] == '\\') {
        ++at;
        if (line[at] == 'u') {
          // Takes the four hex digits as one byte, which is right for control characters and other
          // ASCII. Moving on by 4 leaves `at` on the last digit, and the loop's own step passes
          // it.
          text += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
          at += 4;
          continue;
        }
      }
      // After any other backslash the next byte is taken as it stands, which is right for an
      // escaped quote or backslash and keeps an escaped quote from ending the string.
      text += line[at];
    }
    ++at;
    return text;
  };
  while (at < line.size() && line[at] != '}') {
    if (line[at] == ',') {
      ++at;
    }
    const std::string key = string();
    ++at;  // ':'
    if (line[at] == '[') {
      std::string list;
      // Looks for each "via" before the first closing bracket, so no text in the list may hold a
      // bracket. The offsets 7 and 8 are the lengths of the two search texts, up to and including
      // the value's opening quote. An empty list gives an empty text.
      for (std::size_t via = line.find(R"("via":")", at);
           via != std::string::npos && via < line.find(']', at);
           via = line.find(R"("via":")", via + 1)) {
        const std::size_t v = via + 7;
        const std::size_t ip = line.find(R"("ipv4":")", via) + 8;
        list += (list.empty() ? "" : ",") + line.substr(v, line.find('"', v) - v) + ":" +
                line.substr(ip, line.find('"', ip) - ip);
      }
      members[key] = list;
      at = line.find(']', at) + 1;
    } else if (line.compare(at, 4, "null") == 0) {
      // Null reads as an empty text, which is how the table shows a column without a value.
      members[key] = "";
      at += 4;
    } else {
      members[key] = string();
    }
  }
  return members;
}

// getline gives no part after a trailing separator. For lines that is right, as the last newline
// only ends the last line. For a table row it would lose an empty last cell, so the tab case adds
// it: "a\tb\t" gives a, b and an empty cell.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, by);) {
    parts.push_back(part);
  }
  if (by == '\t' && !text.empty() && text.back() == by) {
    parts.emplace_back();
  }
  return parts;
}

TEST(ShowTable, EveryColumnAsJsonHasIt) {
  // Both families, prefixes, zones and several forms of IPv6 that carry an IPv4 address, with
  // refused inputs among them. The text with a tab and a backslash is there for the escaping in
  // the table's first column.
  const std::vector<std::string> addresses = {"10.0.0.1",
                                              "010.001.000.099",
                                              "192.168.1.77/24",
                                              "10.0.0.0/31",
                                              "0.0.0.0/0",
                                              "::ffff:192.168.1.1",
                                              "2002:c0a8:101::5",
                                              "2002:c0a8:101:1:0:5efe:10.3.2.1",
                                              "64:ff9b::8.8.8.8",
                                              "2001:0:4136:e378:8000:63bf:3fff:fdd2",
                                              "fe80::1%eth0",
                                              "fe80::1%eth0/64",
                                              "ff0e::1",
                                              "2001:db8::/32",
                                              "::/0",
                                              "::10.1.2.3",
                                              "x\ty\\z",
                                              "1.2.3.4/33",
                                              "4.3.2.1.in-addr.arpa"};
  std::string input;
  for (const std::string& address : addresses) {
    input += address + "\n";
  }
  const CliRun json = run({"show", "--json"}, input);
  const CliRun tsv = run({"show", "--format", "tsv", "--header"}, input);
  EXPECT_EQ(tsv.status, json.status);
  const std::vector<std::string> objects = split(json.out, '\n');
  const std::vector<std::string> rows = split(tsv.out, '\n');
  // One more row than objects, for the header. Object i pairs with row i + 1 below, so a count
  // that differs has to stop the test here.
  ASSERT_EQ(rows.size(), objects.size() + 1);
  const std::vector<std::string> header = split(rows.front(), '\t');
  ASSERT_EQ(header.size(), ipconv::kShowColumns.size());
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    SCOPED_TRACE(objects[i]);
    std::map<std::string, std::string> members = jsonMembers(objects[i]);
    const std::vector<std::string> cells = split(rows[i + 1], '\t');
    ASSERT_EQ(cells.size(), header.size()) << rows[i + 1];
    for (std::size_t column = 0; column < header.size(); ++column) {
      // operator[] gives an empty text for a key the JSON lacks, so such a column must be empty in
      // the table. Each member is erased once compared, leaving behind just the keys that no
      // column covers.
      std::string expected = members[header[column]];
      members.erase(header[column]);
      // The first column is escaped in the table: a tab becomes a backslash and t, and a backslash
      // is doubled. A raw tab there would split the cell in two and fail the cell count above.
      if (column == 0) {
        std::string escaped;
        for (const char c : expected) {
          escaped += c == '\t' ? "\\t" : c == '\\' ? "\\\\" : std::string(1, c);
        }
        expected = escaped;
      }
      EXPECT_EQ(cells[column], expected) << header[column];
    }
    // The message is evaluated only when the check fails, so begin() is not dereferenced on an
    // empty map.
    EXPECT_TRUE(members.empty()) << "a JSON key without a column: " << members.begin()->first;
  }
}

// env's lines are read back by a shell as they were meant: quotes, $()
// and backquotes in the input are text.
TEST(ShowEnv, EvalGivesBackTheValues) {
  // The zone holds a single quote, a command substitution, backquotes and a double quote, so
  // careless quoting would end early or run something.
  const std::string hostile = "fe80::1%a'b$(echo_pwned)`x`\"";
  const CliRun env = run({"show", "--format", "env", hostile});
  ASSERT_EQ(env.status, 0) << env.err;
  // The assignments run first, then printf shows three of the variables with bars between them.
  // Its arguments are in double quotes so that the shell does not split them.
  const std::string script = env.out +
                             "printf '%s|%s|%s' \"$IPCONV_INPUT\" \"$IPCONV_ZONE\" "
                             "\"$IPCONV_HEX\"";
  // popen already passes its command to a shell, which then starts a second one for the script.
  // The script is therefore wrapped in single quotes for the first shell to take off, so the inner
  // one sees it byte for byte. The temporary string lives until popen has returned.
  FILE* shell = popen(("sh -c " + std::string("'") +
                       [&script] {
                         std::string quoted;
                         for (const char c : script) {
                           // A single quote cannot stand inside single quotes, so each one closes
                           // the quoting, adds an escaped quote and opens it again: a'b becomes
                           // a'\''b.
                           quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
                         }
                         return quoted;
                       }() +
                       "'")
                          .c_str(),
                      "r");
  ASSERT_NE(shell, nullptr);
  std::string got;
  char buffer[256];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) {
    got.append(buffer, n);
  }
  EXPECT_EQ(pclose(shell), 0);
  // The text ends with the bar because IPCONV_HEX is empty for this address.
  EXPECT_EQ(got, hostile + "|a'b$(echo_pwned)`x`\"|");

  // A refused value must print nothing on standard output, so a shell that evaluates the output
  // sets and runs nothing. Two addresses in one env run are an error of the command line, with
  // status 2.
  const CliRun refused = run({"show", "--format", "env", "1.2.3.4'; echo pwned"});
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(run({"show", "--format", "env", "1.2.3.4", "5.6.7.8"}).status, 2);
}

}  // namespace
