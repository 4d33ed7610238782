// The command line run in-process: the filter's alignment against glibc's
// inet_pton over seeded random lists, the names of the conversions against
// the table, the completion file and the manual page, and stream faults
// that no real file can be made to show at a chosen moment.
#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <new>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "address/uint128.h"
#include "command_line.h"
#include "commands.h"
#include "convert/conversions.h"
#include "gtest/gtest.h"
#include "menu.h"
#include "options.h"
#include "support/expected_text.h"
#include "support/finder_reference.h"
#include "text/address_finder.h"

namespace {

struct CliRun {
  std::string out;
  std::string err;
  int status;
};

CliRun runInProcess(const std::vector<std::string>& args, std::istream& in) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = ipconv::runCommandLine(args, {in, out, err, false});
  return {out.str(), err.str(), status};
}

CliRun runInProcess(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  return runInProcess(args, in);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    result.push_back(line);
  }
  return result;
}

// A random line for the IPv4 filter: an address, one with blanks or a CR
// around it, a refused text, or a blank line.
std::string randomLine(std::mt19937& random) {
  auto byte = [&random] { return std::to_string(random() % 256); };
  std::string address = byte() + "." + byte() + "." + byte() + "." + byte();
  switch (random() % 6) {
    case 0:
      return " \t" + address + "  ";
    case 1:
      return address + "\r";
    case 2:
      return address + ".1";  // five numbers
    case 3:
      return std::to_string(256 + random() % 700) + "." + byte() + ".0.1";
    case 4:
      return random() % 2 == 0 ? "" : " \r";
    default:
      return address;
  }
}

// Every input line gives exactly one output line, in order: the value that
// inet_pton reads from the trimmed line, an empty line for a blank one, and
// for any other an empty line and an error that names its line number.
TEST(Filter, StaysAlignedWithItsInputAgainstInetPton) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 200; ++round) {
    std::string input;
    std::vector<std::string> expectedOut;
    std::vector<std::string> expectedErr;  // each diagnostic up to its reason
    const std::size_t count = 1 + random() % 40;
    for (std::size_t number = 1; number <= count; ++number) {
      const std::string line = randomLine(random);
      input += line + "\n";
      const std::size_t first = line.find_first_not_of(" \t\r");
      const std::string value =
          first == std::string::npos
              ? ""
              : line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
      in_addr address{};
      if (value.empty()) {
        expectedOut.emplace_back();
      } else if (inet_pton(AF_INET, value.c_str(), &address) == 1) {
        expectedOut.push_back(std::to_string(ntohl(address.s_addr)));
      } else {
        expectedOut.emplace_back();
        expectedErr.push_back("ipconv: line " + std::to_string(number) + ": '" + value + "': ");
      }
    }
    // A last line without its newline still counts, when it has anything.
    if (random() % 2 == 0 && input.size() > 1 && input[input.size() - 2] != '\n') {
      input.pop_back();
    }
    SCOPED_TRACE(input);
    const CliRun run = runInProcess({"ipv4-to-decimal"}, input);
    EXPECT_EQ(lines(run.out), expectedOut);
    const std::vector<std::string> errors = lines(run.err);
    ASSERT_EQ(errors.size(), expectedErr.size()) << run.err;
    for (std::size_t i = 0; i < errors.size(); ++i) {
      EXPECT_EQ(errors[i].substr(0, expectedErr[i].size()), expectedErr[i]);
      EXPECT_GT(errors[i].size(), expectedErr[i].size()) << "a reason follows";
    }
    EXPECT_EQ(run.status, expectedErr.empty() ? 0 : 1);
  }
}

// Each word reaches its command: a command by its name, a conversion by
// its name or menu number, and nothing else.
TEST(Dispatch, EachWordReachesItsCommand) {
  const ipconv::CommandEntry* conversions = nullptr;
  for (const ipconv::CommandEntry& command : ipconv::kCommands) {
    if (command.isFamily) {
      conversions = &command;
    } else {
      EXPECT_EQ(ipconv::findCommand(command.name), &command) << command.name;
    }
  }
  ASSERT_NE(conversions, nullptr);
  for (const ipconv::Conversion& conversion : ipconv::kConversions) {
    EXPECT_EQ(ipconv::findCommand(conversion.command), conversions) << conversion.command;
    if (conversion.number > 0) {
      EXPECT_EQ(ipconv::findCommand(std::to_string(conversion.number)), conversions);
    }
  }
  for (const char* word : {"", "0", "13", "Show", "CONVERSION", "-", "--help", "--json"}) {
    EXPECT_EQ(ipconv::findCommand(word), nullptr) << word;
  }
}

// Each conversion by its name and by its menu number: the result text
// alone, as the menu prints it after its label.
TEST(Dispatch, EachMenuConversionByNameAndNumber) {
  struct Row {
    const char* name;
    std::string value;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"ipv4-to-ipv6", "192.168.1.1", "::ffff:c0a8:0101"},
      {"ipv6-to-ipv4", "::ffff:c0a8:101", "192.168.1.1"},
      {"ipv4-to-6to4", "192.168.1.1", "2002:c0a8:0101:0:0:0:0:0"},
      {"6to4-to-ipv4", "2002:c0a8:0101:0:0:0:0:0", "192.168.1.1"},
      {"ipv4-to-decimal", "255.255.255.255", "4294967295"},
      {"decimal-to-ipv4", "3232235777", "192.168.1.1"},
      {"ipv6-to-decimal", "2001:db8::1", "42540766411282592856903984951653826561"},
      {"decimal-to-ipv6", "0x1f", "0000:0000:0000:0000:0000:0000:0000:001f"},
      {"ipv4-to-binary", "10.0.0.1", "00001010000000000000000000000001"},
      {"binary-to-ipv4", "11000000101010000000000100000001", "192.168.1.1"},
      {"ipv6-to-binary", "::1", std::string(127, '0') + "1"},
      {"binary-to-ipv6", "1" + std::string(127, '0'), "8000:0000:0000:0000:0000:0000:0000:0000"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // Row i is menu entry i + 1.
    ASSERT_EQ(ipconv::kConversions.at(i).command, row.name);
    for (const std::string& word : {std::string(row.name), std::to_string(i + 1)}) {
      SCOPED_TRACE(word + " " + row.value);
      const CliRun run = runInProcess({word, row.value});
      EXPECT_EQ(run.out, row.out + "\n");
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
    }
  }
}

std::string readFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The names are written out again where the program cannot reach them: the
// completion file, the manual page and --help must all keep up.
TEST(ConversionNames, CompletionManualPageAndHelpListEveryName) {
  std::string completion = readFile(IPCONV_COMPLETION_FILE);
  std::replace(completion.begin(), completion.end(), '"', ' ');
  std::set<std::string> completionWords;
  std::istringstream words(completion);
  for (std::string word; words >> word;) {
    completionWords.insert(word);
  }
  const std::string manualPage = readFile(IPCONV_MANUAL_PAGE);
  const CliRun help = runInProcess({"--help"});
  ASSERT_FALSE(completion.empty());
  ASSERT_FALSE(manualPage.empty());
  for (const ipconv::Conversion& conversion : ipconv::kConversions) {
    const std::string name(conversion.command);
    SCOPED_TRACE(name);
    EXPECT_EQ(completionWords.count(name), 1U);
    std::string troffName;  // the page writes each '-' as "\-"
    for (const char c : name) {
      troffName += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    EXPECT_NE(manualPage.find(" " + troffName), std::string::npos);
    EXPECT_NE(help.out.find(" " + name + " "), std::string::npos);
  }
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
}

// The words that follow `marker` in `text` up to the next '"'.
std::set<std::string> wordsAfter(const std::string& text, const std::string& marker) {
  const std::size_t start = text.find(marker);
  if (start == std::string::npos) {
    return {};
  }
  const std::size_t first = start + marker.size();
  std::istringstream words(text.substr(first, text.find('"', first) - first));
  std::set<std::string> found;
  for (std::string word; words >> word;) {
    found.insert(word);
  }
  return found;
}

std::string troff(std::string_view text) {  // the page writes each '-' as "\-"
  std::string out;
  for (const char c : text) {
    out += c == '-' ? std::string("\\-") : std::string(1, c);
  }
  return out;
}

// The options a synopsis or a section of the page names: each word of
// one or two '-' and a letter ("\-\-field", "\-v") that no letter or digit
// comes before, so that "LINE\-OPTION" is none.
std::set<std::string> optionsNamedIn(const std::string& troffText) {
  static const std::regex kOption(
      R"((^|[^A-Za-z0-9])((\\-){1,2}[A-Za-z][A-Za-z0-9]*(\\-[A-Za-z0-9]+)*))");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(troffText.begin(), troffText.end(), kOption);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[2].str();
    for (std::size_t at = name.find("\\-"); at != std::string::npos; at = name.find("\\-", at)) {
      name.erase(at, 1);
    }
    found.insert(name);
  }
  return found;
}

std::set<std::string> namesOf(const ipconv::OptionTable& table) {
  std::set<std::string> names;
  for (const ipconv::Option* option : table) {
    names.insert(std::string(option->name));
  }
  return names;
}

// Its names and its short letters.
std::set<std::string> spellingsOf(const ipconv::OptionTable& table) {
  std::set<std::string> spellings = namesOf(table);
  for (const ipconv::Option* option : table) {
    if (option->letter != '\0') {
      spellings.insert(std::string{'-', option->letter});
    }
  }
  return spellings;
}

// The commands and their options are written again where the program
// cannot reach them: the completion's first words and the manual page's
// synopsis hold exactly the table's commands; the synopsis of each and
// the completion after it exactly the options of its table; the page
// names a short letter beside its long name; --help gives each usage.
TEST(CommandTable, CompletionManualPageAndHelpListEveryCommandAndOption) {
  const std::string completion = readFile(IPCONV_COMPLETION_FILE);
  const std::string manualPage = readFile(IPCONV_MANUAL_PAGE);
  const std::string help = runInProcess({"--help"}).out;
  const std::string synopsis =
      manualPage.substr(manualPage.find(".SH SYNOPSIS"),
                        manualPage.find(".SH DESCRIPTION") - manualPage.find(".SH SYNOPSIS"));
  std::set<std::string> commands;
  for (const ipconv::CommandEntry& command : ipconv::kCommands) {
    SCOPED_TRACE(command.name);
    EXPECT_NE(help.find("\n  " + std::string(command.name) + " "), std::string::npos);
    std::istringstream usage{std::string(command.usage)};
    for (std::string line; std::getline(usage, line);) {
      EXPECT_NE(help.find("  or:  ipconv " + line + "\n"), std::string::npos) << line;
    }
    for (const ipconv::Option* option : *command.options) {
      if (option->letter != '\0' && option->name.size() > 2) {
        EXPECT_NE(manualPage.find(troff(std::string{'-', option->letter}) + " \", \" " +
                                  troff(option->name)),
                  std::string::npos)
            << option->name;
      }
    }
    if (command.isFamily) {
      continue;
    }
    commands.insert(std::string(command.name));
    // Its options complete after it, in the branch for it.
    const std::size_t branch =
        completion.find("\"${COMP_WORDS[1]}\" = " + std::string(command.name) + " ]");
    std::set<std::string> completed;
    if (branch != std::string::npos) {
      completed = wordsAfter(completion.substr(branch), "compgen -W \"");
    }
    EXPECT_EQ(completed, namesOf(*command.options));
    // The synopsis lines of the command, up to the line break after each.
    std::string synopsisOfCommand;
    const std::string start = ".B ipconv " + troff(command.name) + "\n";
    for (std::size_t at = synopsis.find(start); at != std::string::npos;
         at = synopsis.find(start, at + 1)) {
      synopsisOfCommand += synopsis.substr(at, synopsis.find(".br\n", at) - at);
    }
    EXPECT_EQ(optionsNamedIn(synopsisOfCommand), namesOf(*command.options));
  }
  // The conversions: the family's options complete after any of them, and
  // the page's FIELDS AND NULLS lists them, its TP lines exactly those;
  // a conversion with --prefix has it too.
  const ipconv::CommandEntry& family = *ipconv::findCommand("5");
  EXPECT_EQ(wordsAfter(completion.substr(completion.find("The options of every other conversion")),
                       "compgen -W \""),
            namesOf(*family.options));
  const std::size_t fields = manualPage.find(".SH FIELDS AND NULLS");
  const std::string section =
      manualPage.substr(fields, manualPage.find(".SH ", fields + 1) - fields);
  std::string itemLines;
  std::istringstream sectionLines(section);
  for (std::string line, previous; std::getline(sectionLines, line); previous = line) {
    itemLines += previous == ".TP" ? line + "\n" : "";
  }
  EXPECT_EQ(optionsNamedIn(itemLines), spellingsOf(*family.options));
  const ipconv::CommandEntry& macToIpv6 = *ipconv::findCommand("mac-to-ipv6");
  const std::size_t macBranch = completion.find("\"${COMP_WORDS[1]}\" = mac-to-ipv6 ]");
  ASSERT_NE(macBranch, std::string::npos);
  EXPECT_EQ(wordsAfter(completion.substr(macBranch), "compgen -W \""),
            namesOf(ipconv::optionsOf(macToIpv6, "mac-to-ipv6")));
  // The completion's first words: every conversion, every command, the
  // options of the program itself, and nothing more.
  std::set<std::string> firstWords = wordsAfter(completion, "local words=\"");
  for (const ipconv::Conversion& conversion : ipconv::kConversions) {
    firstWords.erase(std::string(conversion.command));
  }
  for (const char* option : {"--help", "--version", "-h", "-V"}) {
    firstWords.erase(option);
  }
  EXPECT_EQ(firstWords, commands);
  // The synopsis names each command once, and no other.
  std::set<std::string> synopsisCommands;
  std::istringstream page(synopsis);
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".B ipconv ", 0) == 0) {
      // A name as the page writes it, each '-' as "\-", read back.
      std::string name;
      for (std::size_t i = sizeof ".B ipconv " - 1; i < line.size(); ++i) {
        if (line.compare(i, 2, "\\-") == 0) {
          ++i;
        }
        name += line[i];
      }
      synopsisCommands.insert(name);
    }
  }
  EXPECT_EQ(synopsisCommands, commands);
}

// Each table is one that the parser can read: no two options share a
// name or a letter, and every option that a row refuses, overrides or
// needs is one of the same table. `ipconv CMD --help` lists every option
// of the table, and its example runs the command it is for.
TEST(CommandTable, OptionTablesHoldTogetherAndHelpShowsThem) {
  for (const ipconv::CommandEntry& command : ipconv::kCommands) {
    for (const std::string& word : {std::string(command.isFamily ? "5" : command.name),
                                    std::string(command.isFamily ? "mac-to-ipv6" : command.name)}) {
      SCOPED_TRACE(word);
      const ipconv::OptionTable& table = ipconv::optionsOf(command, word);
      std::set<char> letters;
      std::set<std::string> names;
      for (const ipconv::Option* option : table) {
        EXPECT_TRUE(names.insert(std::string(option->name)).second) << option->name;
        if (option->letter != '\0') {
          EXPECT_TRUE(letters.insert(option->letter).second) << option->name;
        }
        for (const std::string_view list : {option->conflicts, option->overrides, option->needs}) {
          std::istringstream others{std::string(list)};
          for (std::string other; others >> other;) {
            EXPECT_NE(table.find(other), nullptr) << option->name << " names " << other;
          }
        }
        EXPECT_EQ(option->conflicts.empty(), option->why.empty()) << option->name;
      }
      const CliRun help = runInProcess({word, "--help"});
      EXPECT_EQ(help.status, 0);
      EXPECT_EQ(help.err, "");
      EXPECT_EQ(help.out.rfind("Usage: ipconv ", 0), 0U);
      for (const ipconv::Option* option : table) {
        std::string head = option->letter != '\0' ? std::string{'-', option->letter} : "";
        head += option->name.size() > 2 ? (head.empty() ? "" : ", ") + std::string(option->name)
                                        : std::string();
        head += option->value.empty() ? "" : " " + std::string(option->value);
        const std::size_t at = help.out.find("  " + head);
        ASSERT_NE(at, std::string::npos) << head;
        EXPECT_TRUE(help.out[at + 2 + head.size()] == ' ' || help.out[at + 2 + head.size()] == '\n')
            << head;
      }
      const std::size_t example = help.out.find("Example:\n  ipconv ");
      ASSERT_NE(example, std::string::npos);
      std::istringstream exampleWords(help.out.substr(example + sizeof "Example:\n  ipconv " - 1));
      std::string exampleWord;
      exampleWords >> exampleWord;
      EXPECT_EQ(ipconv::findCommand(exampleWord), &command);
    }
  }
}

// How split, hosts and mac-to-ipv6 take their words: a missing or extra
// operand and a bad option or option value are usage errors (status 2,
// nothing written), named after the command;
// a value they cannot use is refused (status 1) with what is wrong, and
// hosts goes on to its other values.
TEST(CuttingWords, UsageErrorsAndRefusals) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  const auto help = [](const std::string& command) {
    return "\nTry 'ipconv " + command + " --help'.\n";
  };
  const std::vector<Row> rows = {
      {{"split"}, "", "ipconv split: missing prefix" + help("split"), 2},
      {{"split", "10.0.0.0/8", "9", "10"},
       "",
       "ipconv split: extra operand '10'" + help("split"),
       2},
      {{"split", "10.0.0.0/8", "9", "--parts", "2"},
       "",
       "ipconv split: give one of LENGTH, --parts and --hosts" + help("split"),
       2},
      {{"split", "10.0.0.0/8", "--part", "2"},
       "",
       "ipconv split: unrecognized option '--part'" + help("split"),
       2},
      {{"split", "10.0.0.0/8", "--hosts"},
       "",
       "ipconv split: option '--hosts' requires an argument" + help("split"),
       2},
      {{"split", "--", "10.0.0.0/8", "--parts"},
       "",
       "ipconv: '--parts': a sign before the prefix length (at 1)\n",
       1},
      {{"split", "10.0.0.0", "9"},
       "",
       "ipconv: '10.0.0.0': no '/' and prefix length after the address (at 9)\n",
       1},
      {{"split", "10.0.0.0/8", "08"},
       "",
       "ipconv: '08': a leading zero in the prefix length (at 1)\n",
       1},
      {{"split", "::/0", "129"}, "", "ipconv: '129': prefix length above 128 (at 1)\n", 1},
      {{"split", "10.0.0.0/24", "--parts", "0"},
       "",
       "ipconv: '0': the number of parts is not a power of two\n",
       1},
      {{"split", "10.0.0.0/24", "--parts=512"},
       "",
       "ipconv: '512': more parts than the prefix has addresses\n",
       1},
      {{"split", "10.0.0.0/24", "--parts=256"}, "", "", 0},
      {{"split", "10.0.0.0/24", "--hosts", "1,,2"},
       "",
       "ipconv: '1,,2': no host count between ',' (at 3)\n",
       1},
      {{"split", "10.0.0.0/31", "--hosts", "1,1,1"},
       "",
       "ipconv: '1,1,1': the subnets do not fit in 10.0.0.0/31: 1 address missing\n",
       1},
      {{"split", "::/0", "--hosts", "0xffffffffffffffffffffffffffffffff,1"},
       "",
       "ipconv: '0xffffffffffffffffffffffffffffffff,1': the subnets do not fit in ::/0: 1 "
       "address missing\n",
       1},
      {{"split", "::/0", "--hosts", "0xffffffffffffffffffffffffffffffff"},
       "::/0 340282366920938463463374607431768211455\n",
       "",
       0},
      {{"hosts", "--usable", "-u", "10.0.0.0/30"},
       "",
       "ipconv hosts: unrecognized option '-u'" + help("hosts"),
       2},
      {{"hosts", "10.0.0.0/31", "10.0.0.9-10.0.0.8", "", "::/127"},
       "10.0.0.0\n10.0.0.1\n::\n::1\n",
       "ipconv: '10.0.0.9-10.0.0.8': the last address is below the first (at 10)\n"
       "ipconv: '': empty value\n",
       1},
      {{"mac-to-ipv6", "--prefix"},
       "",
       "ipconv mac-to-ipv6: option '--prefix' requires an argument" + help("mac-to-ipv6"),
       2},
      {{"mac-to-ipv6", "--prefix=10.0.0.0/64", "00:00:00:00:00:00"},
       "",
       "ipconv mac-to-ipv6: invalid --prefix '10.0.0.0/64': prefix length above 32 (at 10)" +
           help("mac-to-ipv6"),
       2},
      {{"mac-to-ipv6", "--prefix=2001:db8::/64", "--", "--prefix", "00:00:00:00:00:00"},
       "\n2001:db8::200:ff:fe00:0\n",
       "ipconv: '--prefix': expected a hex digit (at 1)\n",
       1},
      // A /64 or nothing: a longer prefix is the command line's fault, not
      // each MAC's.
      {{"mac-to-ipv6", "00:00:00:00:00:00", "--prefix", "2001:db8::/72", "00:00:00:00:00:01"},
       "",
       "ipconv mac-to-ipv6: invalid --prefix '2001:db8::/72': not an IPv6 prefix of length 64" +
           help("mac-to-ipv6"),
       2},
      // Only the conversions that take --prefix know it.
      {{"ipv6-to-mac", "--prefix", "2001:db8::/64"},
       "",
       "ipconv ipv6-to-mac: unrecognized option '--prefix'" + help("ipv6-to-mac"),
       2},
      {{"hosts", "10.0.0.0/30", "--usable"}, "10.0.0.1\n10.0.0.2\n", "", 0},
  };
  for (const Row& row : rows) {
    std::string words;
    for (const std::string& arg : row.args) {
      words += " '" + arg + "'";
    }
    SCOPED_TRACE(words);
    const CliRun run = runInProcess(row.args);
    if (row.status != 0 || !row.out.empty()) {
      EXPECT_EQ(run.out, row.out);
    }
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.status, row.status);
  }
}

TEST(Options, VersionAndHelpGoToStandardOutput) {
  for (const char* option : {"--version", "-V"}) {
    const CliRun run = runInProcess({option});
    EXPECT_EQ(run.out, "ipconv " IPCONV_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
  const CliRun shortHelp = runInProcess({"-h"});
  EXPECT_EQ(shortHelp.out, runInProcess({"--help"}).out);
  EXPECT_NE(shortHelp.out.find("Usage: ipconv"), std::string::npos);
  EXPECT_EQ(shortHelp.status, 0);
}

// A stream buffer that gives `text`, then fails as a file that cannot be
// read does: its underflow throws with errno set to `error`, and the stream
// sets its bad state.
class FailingInput : public std::streambuf {
 public:
  explicit FailingInput(std::string text, int error = EIO) : text_(std::move(text)), error_(error) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override {
    errno = error_;
    throw std::ios_base::failure("read error");
  }

 private:
  std::string text_;
  int error_;
};

// A stream buffer that takes `room` bytes and then fails every write, as
// a full disk does.
class FailingOutput : public std::streambuf {
 public:
  explicit FailingOutput(std::size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (taken_ == room_) {
      return traits_type::eof();
    }
    ++taken_;
    return traits_type::not_eof(c);
  }

 private:
  std::size_t room_;
  std::size_t taken_ = 0;
};

// A stream buffer that gives `text`, then finds no memory for more.
class ExhaustingInput : public std::streambuf {
 public:
  explicit ExhaustingInput(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::bad_alloc(); }

 private:
  std::string text_;
};

// Memory that runs out says so in one line and ends the run with status 1;
// aggregate, which has no answer before it has every value, writes none.
TEST(StreamFaults, OutOfMemoryIsOneLineAndNoPartialAggregate) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Row> rows = {
      {{"aggregate"}, ""},
      {{"5"}, "167772161\n167772162\n\n"},
      {{"show", "--json"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    ExhaustingInput buffer("10.0.0.1\n10.0.0.2\nbad\n");
    std::istream in(&buffer);
    const CliRun run = runInProcess(row.args, in);
    if (row.args.front() != "show") {
      EXPECT_EQ(run.out, row.out);
    }
    const std::string last = "ipconv: out of memory\n";
    ASSERT_GE(run.err.size(), last.size());
    EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last);
    EXPECT_EQ(run.err.find("Fatal"), std::string::npos);
    EXPECT_EQ(run.status, 1);
  }
}

// A read error at the choice or at a value prompt ends the menu at once
// with status 1 and one line on standard error, instead of looping.
TEST(StreamFaults, MenuEndsOnAReadErrorAtEitherPrompt) {
  for (const char* before : {"", "5 ", "5\n", "8\n", "7 ::1\n"}) {
    SCOPED_TRACE(before);
    FailingInput buffer(before);
    std::istream in(&buffer);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ipconv::runMenu(in, out, err), 1);
    EXPECT_EQ(err.str().rfind("ipconv: cannot read standard input", 0), 0U) << err.str();
    EXPECT_LT(out.str().size(), 4096U);
  }
}

// A read that fails in the middle of a value, or before its first byte,
// at a value prompt: the menu says nothing about that value, neither a
// result nor an error line, only why it could not read, and ends.
TEST(StreamFaults, MenuSaysOnlyTheReadErrorForAValueCutShort) {
  using ipconv::test::kExpectedEntries;
  using ipconv::test::menuAndPrompt;
  const auto prompt = [](std::size_t entry) {
    return std::string(kExpectedEntries.at(entry - 1).prompt);
  };
  struct Row {
    const char* note;
    std::string input;  // what comes before the failure
    std::string out;    // all that the menu prints
  };
  const std::vector<Row> rows = {
      {"digits on the choice's line", "8 123", menuAndPrompt() + prompt(8)},
      {"digits on a line of their own", "8\n99999", menuAndPrompt() + prompt(8)},
      {"an address with no end yet", "5\n10.0.0.1", menuAndPrompt() + prompt(5)},
      {"no byte of the value yet", "1 ", menuAndPrompt() + prompt(1)},
      {"bits, too few for an error line", "12\n" + std::string(64, '1'),
       menuAndPrompt() + prompt(12)},
      {"after a whole conversion", "5 10.0.0.1\n7 ::",
       menuAndPrompt() + prompt(5) + "Converted to Decimal: 167772161\n" + menuAndPrompt() +
           prompt(7)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    FailingInput buffer(row.input, ECONNRESET);
    std::istream in(&buffer);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ipconv::runMenu(in, out, err), 1);
    EXPECT_EQ(out.str(), row.out);
    EXPECT_EQ(err.str(),
              "ipconv: cannot read standard input: " + std::string(strerror(ECONNRESET)) + "\n");
  }
}

// The same for the lines of standard input: a line that a read failure
// cuts short is not converted, and the reason comes from errno.
TEST(StreamFaults, ALineCutShortByAReadErrorIsNotConverted) {
  struct Row {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const std::vector<Row> rows = {
      {{"5"}, "10.0.0.1\n10.0.0.2", "167772161\n"},
      {{"5"}, "10.0.0.1\n", "167772161\n"},
      {{"7"}, "::1\n::", "1\n"},
      {{"show", "--json"}, "1.2.3.4\n::1", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front() + " " + row.input);
    FailingInput buffer(row.input, ECONNRESET);
    std::istream in(&buffer);
    const CliRun run = runInProcess(row.args, in);
    if (row.args.front() == "show") {
      EXPECT_EQ(run.out.find("::1"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("1.2.3.4"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, row.out);
    }
    EXPECT_EQ(run.err,
              "ipconv: cannot read standard input: " + std::string(strerror(ECONNRESET)) + "\n");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(StreamFaults, FilterEndsOnAReadErrorAfterWhatItRead) {
  FailingInput buffer("10.0.0.1\n10.0.0.2\n");
  std::istream in(&buffer);
  const CliRun run = runInProcess({"5"}, in);
  EXPECT_EQ(run.out, "167772161\n167772162\n");
  EXPECT_EQ(run.err.rfind("ipconv: cannot read standard input", 0), 0U) << run.err;
  EXPECT_EQ(run.status, 1);
}

// A write that fails ends the program with status 1, and it stops reading:
// a long list is not converted into a full disk.
TEST(StreamFaults, AFailedWriteEndsTheRun) {
  struct Case {
    std::vector<std::string> args;  // none: the menu
    std::string line;               // repeated as the input
  };
  const std::vector<Case> cases = {
      {{}, "5 10.0.0.1\n"}, {{"5"}, "10.0.0.1\n"}, {{"show"}, "10.0.0.1\n"}, {{"--help"}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "menu" : c.args.front());
    std::string input;
    for (int i = 0; i < 10000; ++i) {
      input += c.line;
    }
    std::istringstream in(input);
    FailingOutput buffer(100);
    std::ostream out(&buffer);
    std::ostringstream err;
    const int status = c.args.empty() ? ipconv::runMenu(in, out, err)
                                      : ipconv::runCommandLine(c.args, {in, out, err, false});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str().rfind("ipconv: write error", 0), 0U) << err.str();
    if (!input.empty()) {
      EXPECT_GT(in.rdbuf()->in_avail(), 0) << "went on reading after the failure";
    }
  }
}

// The arguments too: after a write fails, no later value is converted or
// reported. Results of more than one block come before refused values.
TEST(StreamFaults, AFailedWriteEndsTheArguments) {
  std::vector<std::string> args = {"5"};
  args.insert(args.end(), 20000, "10.0.0.1");
  args.insert(args.end(), 10, "bad");
  std::istringstream in;
  FailingOutput buffer(100);
  std::ostream out(&buffer);
  std::ostringstream err;
  EXPECT_EQ(ipconv::runCommandLine(args, {in, out, err, false}), 1);
  EXPECT_EQ(err.str().rfind("ipconv: write error", 0), 0U) << err.str();
  EXPECT_EQ(err.str().find("'bad'"), std::string::npos) << err.str();
}

}  // namespace

namespace {

// What each conversion refuses beyond the address readings, with the exact
// diagnostic: an address outside the block the conversion takes, numbers
// with a sign or any other character, too large, binary texts of another
// length or with another character. Each keeps its empty output line.
TEST(Refusals, EachConversionSaysWhatAndWhere) {
  struct Row {
    const char* conversion;
    const char* value;
    const char* diagnostic;
  };
  const std::vector<Row> rows = {
      {"ipv6-to-ipv4", "2001:db8::1", "not an IPv4-mapped address (::ffff:0:0/96)"},
      {"ipv6-to-ipv4", "::ffff:1.2.3", "fewer than 4 bytes (at 13)"},
      {"6to4-to-ipv4", "2003::", "not a 6to4 address (2002::/16)"},
      {"decimal-to-ipv4", "192.168.1.1", "not a decimal digit (at 4)"},
      {"decimal-to-ipv4", "12abc", "not a decimal digit (at 3)"},
      {"decimal-to-ipv4", "+5", "not a decimal digit (at 1)"},
      {"decimal-to-ipv4", "3.5", "not a decimal digit (at 2)"},
      {"decimal-to-ipv4", "4294967296", "above 4294967295"},
      {"decimal-to-ipv4", "0x", "no hex digit after '0x' (at 3)"},
      {"decimal-to-ipv6", "340282366920938463463374607431768211456",
       "above 340282366920938463463374607431768211455"},
      {"decimal-to-ipv6", "0x1g", "not a hex digit (at 4)"},
      {"ipv6-to-decimal", "1::2::3", "a second '::' (at 5)"},
      {"ipv4-to-binary", "1.2.3.256", "byte 4 is above 255 (at 7)"},
      {"binary-to-ipv4", "1", "not 32 binary digits long"},
      {"binary-to-ipv4", "0000000000000000000000000000000a", "not a binary digit (at 32)"},
      {"binary-to-ipv6", "1", "not 128 binary digits long"},
      {"ipv4-to-ipv6", "", "empty value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.conversion) + " " + row.value);
    const CliRun run = runInProcess({row.conversion, row.value});
    EXPECT_EQ(run.out, "\n");
    EXPECT_EQ(run.err, std::string("ipconv: '") + row.value + "': " + row.diagnostic + "\n");
    EXPECT_EQ(run.status, 1);
  }
}

// A value is shown whole up to 64 bytes; a longer one is cut, its length
// given, so that no diagnostic grows with its input.
TEST(Refusals, ALongValueIsCutInItsDiagnostic) {
  struct Row {
    std::size_t length;
    std::string shownAs;
  };
  const std::vector<Row> rows = {
      {64, "'" + std::string(64, '7') + "'"},
      {65, "'" + std::string(64, '7') + "'... (65 bytes)"},
      {1000, "'" + std::string(64, '7') + "'... (1000 bytes)"},
  };
  for (const Row& row : rows) {
    const CliRun run = runInProcess({"ipv4-to-decimal", std::string(row.length, '7')});
    EXPECT_EQ(run.err, "ipconv: " + row.shownAs + ": a byte has more than 3 digits (at 4)\n");
  }
}

// The options and what ends them, by the same rules in every command:
// anywhere before "--", a value joined or not, short flags combined; an
// unknown option is a usage error named after its command; after "--", a
// word that begins with '-' is a value, and so is '-' and a digit. Each
// mistake is worded once for every command, and what the tables say of
// two options together holds: refused, or one of them wins.
TEST(Options, OneGrammarAndOneWordingForEveryCommand) {
  const std::string tryHelp = "Try 'ipconv --help'.\n";
  const auto usage = [](const std::string& command, const std::string& problem) {
    return "ipconv " + command + ": " + problem + "\nTry 'ipconv " + command + " --help'.\n";
  };
  struct Row {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    std::string input = {};
  };
  const std::string lines = "10.0.0.1 a\n192.168.0.1 b\n";
  const std::vector<Row> rows = {
      {{"-x"}, "", "ipconv: unrecognized option '-x'\n" + tryHelp, 2},
      {{"--", "5", "10.0.0.1"}, "167772161\n", "", 0},
      {{"--", "--help"}, "", "ipconv: unknown conversion '--help'\n" + tryHelp, 2},
      {{"5", "-1"}, "\n", "ipconv: '-1': expected a decimal digit (at 1)\n", 1},
      {{"5", "--", "-x"}, "\n", "ipconv: '-x': expected a decimal digit (at 1)\n", 1},
      {{"5", "-x", "10.0.0.1"}, "", usage("5", "unrecognized option '-x'"), 2},
      {{"5", "--help=x"}, "", usage("5", "option '--help' doesn't allow an argument"), 2},
      {{"show", "--jso", "1.2.3.4"}, "", usage("show", "unrecognized option '--jso'"), 2},
      {{"show", "--json", "-J"}, "", usage("show", "unrecognized option '-J'"), 2},
      {{"show", "--json", "-j"}, "", usage("show", "option '-j' requires an argument"), 2},
      {{"anonymize", "-j0"},
       "",
       usage("anonymize", "invalid -j '0': not a number of threads from 1 to 1024"),
       2},
      {{"match", "--jobs=1025", "any"},
       "",
       usage("match", "invalid --jobs '1025': not a number of threads from 1 to 1024"),
       2},
      {{"enrich", "--db", "x.mmdb", "-j", "two"},
       "",
       usage("enrich", "invalid -j 'two': not a number of threads from 1 to 1024"),
       2},
      {{"show", "--", "-x"}, "", "ipconv: '-x': expected a decimal digit (at 1)\n", 1},
      {{"show", "--json", "--", "--json"},
       "{\"input\":\"--json\",\"error\":\"expected a decimal digit (at 1)\"}\n",
       "ipconv: '--json': expected a decimal digit (at 1)\n",
       1},
      {{"show", ""}, "", "ipconv: '': empty value\n", 1},
      {{"show", "--json", ""},
       "{\"input\":\"\",\"error\":\"empty value\"}\n",
       "ipconv: '': empty value\n",
       1},
      {{"hosts", "--usable=yes", "10.0.0.0/30"},
       "",
       usage("hosts", "option '--usable' doesn't allow an argument"),
       2},
      // Options after the values, and a lone '-' for standard input.
      {{"5", "-", "-q"}, "167772161\n\n", "", 1, "10.0.0.1\nx\n"},
      {{"5", "-f", "2", "-"}, "a\t167772161\n", "", 0, "a\t10.0.0.1\n"},
      // A missing value, a bad number, a bad delimiter and a bad prefix
      // length, each in one wording whichever command.
      {{"5", "--field"}, "", usage("5", "option '--field' requires an argument"), 2},
      {{"show", "-f"}, "", usage("show", "option '-f' requires an argument"), 2},
      {{"match", "any", "--field"}, "", usage("match", "option '--field' requires an argument"), 2},
      {{"anonymize", "--ipv4"}, "", usage("anonymize", "option '--ipv4' requires an argument"), 2},
      {{"complement", "--within"},
       "",
       usage("complement", "option '--within' requires an argument"),
       2},
      {{"split", "::/0", "--parts"},
       "",
       usage("split", "option '--parts' requires an argument"),
       2},
      {{"match", "-e"}, "", usage("match", "option '-e' requires an argument"), 2},
      {{"5", "-f0"}, "", usage("5", "invalid -f '0': not a field number (1 or more)"), 2},
      {{"match", "--field=x", "any"},
       "",
       usage("match", "invalid --field 'x': not a field number (1 or more)"),
       2},
      {{"anonymize", "--field", "-2"},
       "",
       usage("anonymize", "invalid --field '-2': not a field number (1 or more)"),
       2},
      {{"anonymize", "--ipv4", "33"},
       "",
       usage("anonymize", "invalid --ipv4 '33': not a number of bits from 0 to 32"),
       2},
      {{"anonymize", "--ipv6=-1"},
       "",
       usage("anonymize", "invalid --ipv6 '-1': not a number of bits from 0 to 128"),
       2},
      {{"5", "-d", "ab"},
       "",
       usage("5", "invalid -d 'ab': not a single byte other than a newline"),
       2},
      {{"5", "-f", "1", "-d", "\n"},
       "",
       usage("5", "invalid -d '\\x0a': not a single byte other than a newline"),
       2},
      {{"match", "--field", "1", "--delimiter=\n", "any"},
       "",
       usage("match", "invalid --delimiter '\\x0a': not a single byte other than a newline"),
       2},
      {{"show", "--json", "--delimiter", ""},
       "",
       usage("show", "invalid --delimiter '': not a single byte other than a newline"),
       2},
      {{"5", "--null", "a\nb"}, "", usage("5", "invalid --null 'a\\x0ab': a newline in it"), 2},
      {{"show", "--format", "yaml"},
       "",
       usage("show", "invalid --format 'yaml': not text, json, tsv or env"),
       2},
      {{"complement", "--within=10.0.0.0/33"},
       "",
       usage("complement", "invalid --within '10.0.0.0/33': prefix length above 32 (at 10)"),
       2},
      {{"mac-to-ipv6", "--prefix", "2001:db8::/128"},
       "",
       usage("mac-to-ipv6", "invalid --prefix '2001:db8::/128': not an IPv6 prefix of length 64"),
       2},
      // match: -v has no address to show or tag; -c wins over -o, and -q
      // over both; --delimiter is field's.
      {{"match", "-v", "--tag", "any"},
       "",
       usage("match", "-v cannot go with --tag: the lines it selects hold no address in the set"),
       2},
      {{"match", "-ov", "any"},
       "",
       usage("match", "-v cannot go with -o: the lines it selects hold no address in the set"),
       2},
      {{"match", "-oc", "10.0.0.0/8"}, "1\n", "", 0, lines},
      {{"match", "-o", "-c", "--field", "1", "-d", " ", "10.0.0.0/8"},
       "",
       usage("match", "unrecognized option '-d'"),
       2},
      {{"match", "-o", "-c", "--field", "1", "--delimiter", " ", "10.0.0.0/8"},
       "1\n",
       "",
       0,
       lines},
      {{"match", "-qc", "10.0.0.0/8"}, "", "", 0, lines},
      {{"match", "-q", "-c", "-o", "172.16.0.0/12"}, "", "", 1, lines},
      {{"match", "--delimiter", ",", "any"}, "", usage("match", "--delimiter needs --field"), 2},
      {{"match", "-e10.0.0.0/8", "-H"}, "(standard input):10.0.0.1 a\n", "", 0, lines},
      {{"match", "-H", "-h", "-f/dev/null", "-e", "192.168.0.0/16"},
       "192.168.0.1 b\n",
       "",
       0,
       lines},
      // Keeping every bit is no mistake: the lines come out as they were.
      {{"anonymize", "--ipv4", "32", "--ipv6=128"},
       "1.2.3.4 [2001:db8::1]:443 ::ffff:10.1.2.3\n",
       "",
       0,
       "1.2.3.4 [2001:db8::1]:443 ::ffff:10.1.2.3\n"},
  };
  for (const Row& row : rows) {
    std::string trace;
    for (const std::string& arg : row.args) {
      trace += "[" + arg + "]";
    }
    SCOPED_TRACE(trace);
    const CliRun run = runInProcess(row.args, row.input);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.status, row.status);
  }
  // Each way of giving a value, and the option anywhere before "--".
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"5", "-f2"},
                                             {"5", "-f", "2"},
                                             {"5", "--field=2"},
                                             {"5", "--field", "2"},
                                             {"5", "-qf2"},
                                             {"5", "-", "-f2"}}) {
    SCOPED_TRACE(args[1]);
    const CliRun run = runInProcess(args, "a\t10.0.0.1\n");
    EXPECT_EQ(run.out, "a\t167772161\n");
    EXPECT_EQ(run.status, 0);
  }
  const CliRun after = runInProcess({"show", "10.0.0.1", "--json"});
  EXPECT_EQ(after.out.rfind("{\"input\":\"10.0.0.1\",", 0), 0U) << after.out;
  EXPECT_EQ(after.out, runInProcess({"show", "--json", "10.0.0.1"}).out);
}

// A reverse DNS name names its family, so show takes it as the address it
// stands for, in either case and with the final dot; the JSON input is the
// name read. Numbers and hex name no family and stay refused.
TEST(Show, TakesReverseNamesButNotNumbers) {
  const std::string v6Name =
      "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.B.D.0.1.0.0.2.IP6.ARPA.";
  EXPECT_EQ(runInProcess({"show", "1.1.168.192.in-addr.arpa"}).out,
            runInProcess({"show", "192.168.1.1"}).out);
  const CliRun v6 = runInProcess({"show", "--json", v6Name});
  std::string expected = runInProcess({"show", "--json", "2001:db8::1"}).out;
  expected.replace(expected.find("2001:db8::1"), sizeof "2001:db8::1" - 1, v6Name);
  EXPECT_EQ(v6.out, expected);
  EXPECT_EQ(v6.status, 0);
  struct Row {
    const char* value;
    const char* diagnostic;
  };
  const std::vector<Row> refused = {
      {"168.192.in-addr.arpa", "ipconv: '168.192.in-addr.arpa': "},
      {"3232235777", "ipconv: '3232235777': "},
      {"0xC0A80101", "ipconv: '0xC0A80101': "},
      {"C0A80101", "ipconv: 'C0A80101': "},
  };
  for (const Row& row : refused) {
    const CliRun run = runInProcess({"show", row.value});
    EXPECT_EQ(run.out, "") << row.value;
    EXPECT_EQ(run.err.rfind(row.diagnostic, 0), 0U) << run.err;
    EXPECT_EQ(run.status, 1);
  }
}

// JSON's "input" escapes the quote and the backslash, and every byte
// outside printable ASCII, DEL and the high bytes too, so that any input
// makes valid JSON.
TEST(Show, JsonEscapesEveryByteThatNeedsIt) {
  const CliRun run = runInProcess({"show", "--json",
                                   "a\"b\\c\x7f"
                                   "d\x80"
                                   "e\x01"});
  EXPECT_EQ(run.out,
            "{\"input\":\"a\\\"b\\\\c\\u007fd\\u0080e\\u0001\","
            "\"error\":\"expected a decimal digit (at 1)\"}\n");
  EXPECT_EQ(run.err, "ipconv: 'a\"b\\x5cc\\x7fd\\x80e\\x01': expected a decimal digit (at 1)\n");
}

}  // namespace

namespace {

// A stream buffer that hands out its text a few bytes or a few hundred
// thousand at a time, as a pipe does, so that lines end anywhere in a read
// and lines longer than a read come in pieces.
class TricklingInput : public std::streambuf {
 public:
  TricklingInput(std::string text, std::uint32_t seed) : text_(std::move(text)), random_(seed) {}

 protected:
  std::streamsize xsgetn(char* into, std::streamsize count) override {
    const std::size_t left = text_.size() - taken_;
    std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(count), left);
    size = std::min<std::size_t>(size, 1 + random_() % (random_() % 2 == 0 ? 16 : 300000));
    std::copy_n(text_.data() + taken_, size, into);
    taken_ += size;
    return static_cast<std::streamsize>(size);
  }
  int_type underflow() override {
    return taken_ == text_.size() ? traits_type::eof() : traits_type::to_int_type(text_[taken_]);
  }
  int_type uflow() override {
    return taken_ == text_.size() ? traits_type::eof() : traits_type::to_int_type(text_[taken_++]);
  }

 private:
  std::string text_;
  std::size_t taken_ = 0;
  std::mt19937 random_;
};

constexpr std::size_t kLongestLine = 65536;

// Blanks of every kind the filter trims, `count` of them.
// cppcheck-suppress constParameter ; drawing a number changes the engine
std::string blanks(std::mt19937& random, std::size_t count) {
  static constexpr char kBlanks[] = {' ', '\t', '\r', '\v', '\f'};
  std::string text(count, ' ');
  for (char& c : text) {
    c = kBlanks[random() % 5];
  }
  return text;
}

// Lines of every length around the longest that is held (65536 bytes):
// addresses with blanks around them, blank lines, and lines of any other
// bytes. A line longer than 65536 bytes, whatever it holds, gives an empty
// output line and "line too long"; every other line is converted or left
// blank as usual. The input comes whole and in pieces of any size.
TEST(LongLines, AreRefusedAndTheOutputStaysAligned) {
  std::mt19937 random(20261216);
  const std::vector<std::size_t> edges = {0,
                                          1,
                                          kLongestLine - 1,
                                          kLongestLine,
                                          kLongestLine + 1,
                                          2 * kLongestLine,
                                          3 * kLongestLine + 7,
                                          1000000};
  for (int round = 0; round < 60; ++round) {
    std::string input;
    std::string expectedOut;
    std::string expectedErr;
    const std::size_t count = 1 + random() % 12;
    for (std::size_t number = 1; number <= count; ++number) {
      const std::size_t length =
          random() % 2 == 0 ? edges[random() % edges.size()] : random() % (3 * kLongestLine);
      std::string line;
      std::string value;
      switch (random() % 3) {
        case 0: {  // an address amid blanks
          const auto address = static_cast<std::uint32_t>(random());
          value = std::to_string(address >> 24U) + "." + std::to_string((address >> 16U) & 255U) +
                  "." + std::to_string((address >> 8U) & 255U) + "." +
                  std::to_string(address & 255U);
          const std::size_t padding = length > value.size() ? length - value.size() : 0;
          const std::size_t before = padding == 0 ? 0 : random() % (padding + 1);
          line = blanks(random, before) + value + blanks(random, padding - before);
          value = std::to_string(address);
          break;
        }
        case 1:  // blanks alone
          line = blanks(random, length);
          break;
        default:  // no address, but if short enough refused as usual
          line = std::string(std::max<std::size_t>(length, 1), 'x');
          value = "?";
          break;
      }
      input += line + "\n";
      if (line.size() > kLongestLine) {
        expectedOut += "\n";
        expectedErr +=
            "ipconv: line " + std::to_string(number) + ": line too long (over 65536 bytes)\n";
      } else if (value == "?") {
        expectedOut += "\n";
        expectedErr += "ipconv: line " + std::to_string(number) + ": '" + line.substr(0, 64) + "'" +
                       (line.size() > 64 ? "... (" + std::to_string(line.size()) + " bytes)" : "") +
                       ": expected a decimal digit (at 1)\n";
      } else {
        expectedOut += value + "\n";
      }
    }
    // A last line without its newline counts as well.
    if (random() % 3 == 0 && input.size() > 1 && input[input.size() - 2] != '\n') {
      input.pop_back();
    }
    SCOPED_TRACE("round " + std::to_string(round));
    std::istringstream whole(input);
    TricklingInput pieces(input, static_cast<std::uint32_t>(round));
    std::istream trickled(&pieces);
    for (std::istream* in : {static_cast<std::istream*>(&whole), &trickled}) {
      const CliRun run = runInProcess({"ipv4-to-decimal"}, *in);
      EXPECT_TRUE(run.out == expectedOut) << "output of " << run.out.size() << " bytes";
      EXPECT_EQ(run.err, expectedErr);
      EXPECT_EQ(run.status, expectedErr.empty() ? 0 : 1);
    }
  }
}

// show has no output line to keep for a line too long: in text it says so
// on standard error only; in JSON Lines it writes an error object whose
// input, of which nothing was kept, is null.
TEST(LongLines, InShow) {
  const std::string tooLong(kLongestLine + 1, '1');
  const std::string input = "1.2.3.4\n" + tooLong + "\n::1\n";
  const std::string diagnostic = "ipconv: line 2: line too long (over 65536 bytes)\n";
  const CliRun text = runInProcess({"show"}, input);
  EXPECT_EQ(text.out, runInProcess({"show", "1.2.3.4", "::1"}).out);
  EXPECT_EQ(text.err, diagnostic);
  EXPECT_EQ(text.status, 1);
  const CliRun json = runInProcess({"show", "--json"}, input);
  const std::vector<std::string> objects = lines(json.out);
  ASSERT_EQ(objects.size(), 3U);
  EXPECT_EQ(objects[0], lines(runInProcess({"show", "--json", "1.2.3.4"}).out).at(0));
  EXPECT_EQ(objects[1], R"json({"input":null,"error":"line too long (over 65536 bytes)"})json");
  EXPECT_EQ(objects[2], lines(runInProcess({"show", "--json", "::1"}).out).at(0));
  EXPECT_EQ(json.err, diagnostic);
  EXPECT_EQ(json.status, 1);
}

}  // namespace

namespace {

// Every byte, in the middle of a refused value: printable ASCII shows as
// itself, every other byte (controls, DEL, 0x80 to 0xff) and the backslash
// as \xHH, so that no value can drive the terminal that reads a diagnostic.
TEST(Refusals, EveryByteIsShownPrintably) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool plain = byte >= 0x20 && byte < 0x7f && c != '\\';
    const std::string shown =
        plain ? std::string(1, c) : std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    SCOPED_TRACE("byte " + std::to_string(byte));
    const CliRun run = runInProcess({"ipv4-to-ipv6", std::string("1") + c + "2"});
    EXPECT_EQ(run.err.rfind("ipconv: '1" + shown + "2': ", 0), 0U) << run.err;
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A directory of its own for a test's files, removed after it.
class TempDir {
 public:
  TempDir()
      : path_(fs::temp_directory_path() /
              ("ipconv-match-" + std::to_string(std::random_device()()))) {
    fs::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  // Writes `text` to the file `name` in it; its path.
  [[nodiscard]] std::string file(const std::string& name, const std::string& text) const {
    const fs::path where = path_ / name;
    std::ofstream(where, std::ios::binary) << text;
    return where.string();
  }
  [[nodiscard]] std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A list file as people keep one: a comment, blank lines, tags with blanks
// in them, CR LF ends, blanks before an entry; an input line's CR stays at
// its end, after the tag. The first bad line ends the run
// before the input is read, naming the file and the line; without it, the
// same list tags lines by their narrowest entry.
TEST(Match, ListFileWithCommentsTagsAndABadLine) {
  const TempDir dir;
  const std::string good =
      "# office networks\r\n"
      "\r\n"
      "10.0.0.0/8 corp-lan\r\n"
      "  10.20.0.0/16\t lab  east \r\n"
      "2001:db8::/32 docs\n"
      "\n"
      "192.0.2.1 # a tag, not a comment\n";
  const std::string list = dir.file("good.list", good);
  // The first bad line ends the reading: the second is never looked at.
  const std::string bad = dir.file("bad.list", good + "10.0.0.300/8 typo\n10.0.0.400/8 too\n");
  const std::string input = "10.20.1.1 a\n10.9.9.9 b\r\n192.0.2.1 c\n2001:db8::9 d\n8.8.8.8 e\n";

  const CliRun refused = runInProcess({"match", "-f", list, "-f", bad}, input);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "ipconv: " + bad + ":8: '10.0.0.300/8': byte 4 is above 255 (at 8)\n");
  EXPECT_EQ(refused.status, 2);

  const CliRun tagged = runInProcess({"match", "--tag", "-f", list}, input);
  EXPECT_EQ(tagged.out,
            "10.20.1.1 a\t10.20.0.0/16\tlab  east\n"
            "10.9.9.9 b\t10.0.0.0/8\tcorp-lan\r\n"  // the tag before the line's CR
            "192.0.2.1 c\t192.0.2.1\t# a tag, not a comment\n"
            "2001:db8::9 d\t2001:db8::/32\tdocs\n");
  EXPECT_EQ(tagged.err, "");
  EXPECT_EQ(tagged.status, 0);

  const CliRun missing = runInProcess({"match", "-f", dir.path("none.list")}, input);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("ipconv: " + dir.path("none.list") + ": ", 0), 0U) << missing.err;
  EXPECT_EQ(missing.status, 2);
}

// An IPv4 entry holds the IPv4-mapped spelling of its addresses: -o
// writes the address as written, --tag the narrowest entry, an IPv6 one
// inside ::ffff:0:0/96 among them. A tag's tab, CR and backslash are
// escaped as tsv escapes them, so that it stays one column. -o writes no
// zone index, with --field as without.
TEST(Match, MappedSpellingsEscapedTagsAndNoZones) {
  const TempDir dir;
  const std::string list = dir.file("mapped.list",
                                    "10.0.0.0/8 corp\tlan\\x\r y\n"
                                    "::ffff:10.1.0.0/112 mapped-lan\n"
                                    "fe80::/10 link\n");
  const std::string input = "::ffff:10.2.0.1 ::ffff:10.1.0.1 ::FFFF:a02:1 10.2.0.2\n";
  const std::string corp = "\t10.0.0.0/8\tcorp\\tlan\\\\x\\r y\n";
  const CliRun only = runInProcess({"match", "-o", "--tag", "-f", list}, input);
  EXPECT_EQ(only.out, "::ffff:10.2.0.1" + corp +
                          "::ffff:10.1.0.1\t::ffff:10.1.0.0/112\tmapped-lan\n" + "::FFFF:a02:1" +
                          corp + "10.2.0.2" + corp);
  EXPECT_EQ(only.status, 0);

  const CliRun outside = runInProcess({"match", "-v", "10.0.0.0/8"}, "::ffff:10.0.0.1:51234 x\n");
  EXPECT_EQ(outside.out, "");
  EXPECT_EQ(outside.status, 1);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"match", "-o", "fe80::/10"},
        std::vector<std::string>{"match", "-o", "--field", "2", "fe80::/10"}}) {
    EXPECT_EQ(runInProcess(args, "at\tfe80::1%eth0\n").out, "fe80::1\n") << args.size();
  }
}

// Several FILEs: each selected line after its file's name (-H by default,
// -h without), a FILE that cannot be read (missing, a directory) named in
// a diagnostic while the others are still read, and status 2 even though
// lines were selected. -c counts per readable file.
TEST(Match, SeveralFilesAndUnreadableOnes) {
  const TempDir dir;
  const std::string first = dir.file("first.log", "10.0.0.1 one\n192.168.0.1 two\n");
  const std::string second = dir.file("second.log", "x 10.0.0.2 three\n");
  const std::string missing = dir.path("missing.log");
  const std::string directory = dir.path("sub");
  fs::create_directories(directory);
  struct Row {
    std::vector<std::string> options;
    std::string out;
  };
  const std::vector<Row> rows = {
      {{}, first + ":10.0.0.1 one\n" + second + ":x 10.0.0.2 three\n"},
      {{"-h"}, "10.0.0.1 one\nx 10.0.0.2 three\n"},
      {{"-c"}, first + ":1\n" + second + ":1\n"},
      {{"-o", "--tag"}, first + ":10.0.0.1\t10.0.0.0/8\t\n" + second + ":10.0.0.2\t10.0.0.0/8\t\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"match"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.insert(args.end(), {"10.0.0.0/8", first, missing, directory, second});
    SCOPED_TRACE(args[1]);
    const CliRun run = runInProcess(args);
    EXPECT_EQ(run.out, row.out);
    EXPECT_NE(run.err.find("ipconv: " + missing + ": No such file or directory\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("ipconv: " + directory + ": "), std::string::npos);
    EXPECT_EQ(run.status, 2);
  }
  // -H names the only file; -q answers 0 at the first selected line, the
  // fault before it notwithstanding.
  EXPECT_EQ(runInProcess({"match", "-H", "10.0.0.2", second}).out, second + ":x 10.0.0.2 three\n");
  const CliRun quiet = runInProcess({"match", "-q", "10.0.0.0/8", missing, first});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.status, 0);
}

// A line too long to hold is selected neither way and said so, with status
// 2; the lines around it are read as usual, and so are lines just short
// enough.
TEST(Match, LongLinesAreNamedAndTheRestRead) {
  const std::string longest(kLongestLine - 9, 'x');
  const std::string input = "10.0.0.1 a\n" + std::string(kLongestLine + 1, 'y') + " 10.0.0.2\n" +
                            longest + " 10.0.0.3\n10.0.0.4 b\n";
  for (const std::uint32_t seed : {1U, 2U, 3U}) {
    TricklingInput buffer(input, seed);
    std::istream in(&buffer);
    const CliRun run = runInProcess({"match", "10.0.0.0/8"}, in);
    EXPECT_EQ(run.out, "10.0.0.1 a\n" + longest + " 10.0.0.3\n10.0.0.4 b\n");
    EXPECT_EQ(run.err, "ipconv: (standard input):2: line too long (over 65536 bytes)\n");
    EXPECT_EQ(run.status, 2);
  }
}

// What match selects, against a brute-force answer over seeded random
// lists and lines: the slow reference finder for the addresses of a line,
// and a scan of every entry for the narrowest one that holds an address
// (fewest addresses, the first listed on a tie). Entries are prefixes of
// both families, at both ends of each space, nested, overlapping and
// repeated with other tags; lines are addresses in and around them among
// words and punctuation.
struct Bounds {
  bool ipv6;
  ipconv::Uint128 first;
  ipconv::Uint128 last;
  std::string text;
  std::string tag;
};

std::string ipv4Text(std::uint32_t bits) {
  return std::to_string(bits >> 24U) + "." + std::to_string((bits >> 16U) & 255U) + "." +
         std::to_string((bits >> 8U) & 255U) + "." + std::to_string(bits & 255U);
}

std::string ipv6Text(ipconv::Uint128 bits) {
  unsigned char bytes[16];
  for (int i = 15; i >= 0; --i) {
    bytes[i] = static_cast<unsigned char>(bits & 255U);
    bits >>= 8U;
  }
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(AF_INET6, bytes, text, sizeof text);
}

ipconv::Uint128 randomBits(std::mt19937_64& random, bool ipv6) {
  if (!ipv6) {
    // Near either end of the space now and then.
    const auto bits = static_cast<std::uint32_t>(random());
    const int where = static_cast<int>(random() % 8);
    return where == 0 ? bits % 512 : where == 1 ? 0xFFFFFFFFU - bits % 512 : bits;
  }
  // Mostly inside one /32, so that entries nest and overlap.
  const ipconv::Uint128 low = (ipconv::Uint128{random()} << 64U) | random();
  const int where = static_cast<int>(random() % 8);
  if (where == 0) {
    return low % 4096;
  }
  if (where == 1) {
    return ipconv::kUint128Max - low % 4096;
  }
  return (ipconv::Uint128{0x20010db8U} << 96U) | (low >> 32U);
}

Bounds randomEntry(std::mt19937_64& random, std::size_t number) {
  const bool ipv6 = random() % 3 == 0;
  const int width = ipv6 ? 128 : 32;
  const ipconv::Uint128 bits = randomBits(random, ipv6);
  const int length = ipv6
                         ? static_cast<int>(random() % 5 == 0 ? random() % 129 : 96 + random() % 33)
                         : static_cast<int>(random() % 5 == 0 ? random() % 33 : 20 + random() % 13);
  const ipconv::Uint128 hostMask =
      length == 0 ? (ipv6 ? ipconv::kUint128Max : 0xFFFFFFFFU)
                  : ((ipconv::Uint128{1} << static_cast<unsigned>(width - length)) - 1);
  const ipconv::Uint128 first = bits & ~hostMask;
  const std::string address = ipv6 ? ipv6Text(first) : ipv4Text(static_cast<std::uint32_t>(first));
  return {ipv6, first, first | hostMask, address + "/" + std::to_string(length),
          "tag-" + std::to_string(number % 7)};
}

// An address in or just beside an entry, or anywhere.
std::string randomAddress(std::mt19937_64& random, const std::vector<Bounds>& entries) {
  const Bounds& near = entries[random() % entries.size()];
  ipconv::Uint128 bits = near.first + (random() % 3 == 0 ? 0 : random() % 256);
  const int where = static_cast<int>(random() % 6);
  bits = where == 0 ? near.first - 1 : where == 1 ? near.last + 1 : bits;
  if (random() % 5 == 0) {
    bits = randomBits(random, near.ipv6);
  }
  if (!near.ipv6) {
    return ipv4Text(static_cast<std::uint32_t>(bits));
  }
  return ipv6Text(bits);
}

std::string randomMatchLine(std::mt19937_64& random, const std::vector<Bounds>& entries) {
  static const char* const kWords[] = {"GET", "client", "42", "v1", "ff", "::", ":", "x"};
  static const char* const kGlue[] = {" ", " ", ",", "=", "[", "]:443 ", "/", "-", ".", ":", "\t"};
  std::string line;
  const std::size_t pieces = random() % 6;
  for (std::size_t i = 0; i < pieces; ++i) {
    line += random() % 3 == 0 ? kWords[random() % 8] : randomAddress(random, entries);
    line += kGlue[random() % 11];
  }
  return line;
}

// The narrowest entry that holds the address, by a scan of all of them.
const Bounds* narrowestBruteForce(const std::vector<Bounds>& entries,
                                  const ipconv::Address& address) {
  const Bounds* best = nullptr;
  for (const Bounds& entry : entries) {
    if (entry.ipv6 == address.is4() || address.bits < entry.first || address.bits > entry.last) {
      continue;
    }
    if (best == nullptr || entry.last - entry.first < best->last - best->first) {
      best = &entry;
    }
  }
  return best;
}

TEST(Match, AgreesWithABruteForceAnswerOverRandomListsAndLines) {
  std::mt19937_64 random(20261215);
  const TempDir dir;
  std::size_t selectedLines = 0;
  std::size_t otherLines = 0;
  for (int round = 0; round < 20; ++round) {
    std::vector<Bounds> entries;
    const std::size_t count = 1 + random() % 60;
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
      entries.push_back(random() % 10 == 0 && !entries.empty()
                            ? entries[random() % entries.size()]  // repeated, another tag
                            : randomEntry(random, i));
      entries.back().tag = "tag-" + std::to_string(i);
      list += entries.back().text + " " + entries.back().tag + "\n";
    }
    std::string input;
    std::string tagged;
    std::string only;
    std::size_t without = 0;
    for (int i = 0; i < 200; ++i) {
      const std::string line = randomMatchLine(random, entries);
      input += line + "\n";
      bool selected = false;
      for (const ipconv::FoundAddress& found : ipconv::test::referenceAddresses(line)) {
        const Bounds* entry = narrowestBruteForce(entries, found.address);
        if (entry == nullptr) {
          continue;
        }
        const std::string columns = "\t" + entry->text + "\t" + entry->tag + "\n";
        only += line.substr(found.offset, found.length) + columns;
        if (!selected) {
          tagged += line + columns;
        }
        selected = true;
      }
      without += selected ? 0 : 1;
      (selected ? selectedLines : otherLines) += 1;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string listFile = dir.file("list", list);
    const std::string inputFile = dir.file("input", input);
    const CliRun lines = runInProcess({"match", "--tag", "-f", listFile, inputFile});
    EXPECT_EQ(lines.out, tagged);
    EXPECT_EQ(lines.status, tagged.empty() ? 1 : 0);
    EXPECT_EQ(runInProcess({"match", "-o", "--tag", "-f", listFile, inputFile}).out, only);
    EXPECT_EQ(runInProcess({"match", "-vc", "-f", listFile}, input).out,
              std::to_string(without) + "\n");
  }
  // Lines of both kinds in good numbers, or the comparison proves little.
  EXPECT_GT(selectedLines, 1000U);
  EXPECT_GT(otherLines, 1000U);
}

}  // namespace
