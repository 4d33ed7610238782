// The commands of the command line, in one table that --help, the
// dispatch and the tests of the completion file and the manual page all
// read. A command is a file of its own with its run function here.
#ifndef IPCONV_CONSOLE_COMMANDS_H
#define IPCONV_CONSOLE_COMMANDS_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace ipconv {

// Runs a command: `word` is the word that named it, `args` what follows.
// Returns the exit status.
using CommandRun = int (*)(std::string_view word, const std::vector<std::string>& args,
                           const CommandLineStreams& streams);

struct CommandEntry {
  // The word that names it, or for a family of commands (the conversions)
  // the placeholder that stands for its members' names.
  std::string_view name;
  bool family;
  // Its usage lines after "ipconv ", '\n' between two.
  std::string_view usage;
  std::string_view summary;
  // The options it takes, blank-separated.
  std::string_view options;
  CommandRun run;
};

int runConversion(std::string_view word, const std::vector<std::string>& args,
                  const CommandLineStreams& streams);
int runShow(std::string_view word, const std::vector<std::string>& args,
            const CommandLineStreams& streams);
int runAggregate(std::string_view word, const std::vector<std::string>& args,
                 const CommandLineStreams& streams);
int runExclude(std::string_view word, const std::vector<std::string>& args,
               const CommandLineStreams& streams);
int runCommon(std::string_view word, const std::vector<std::string>& args,
              const CommandLineStreams& streams);
int runDiff(std::string_view word, const std::vector<std::string>& args,
            const CommandLineStreams& streams);
int runComplement(std::string_view word, const std::vector<std::string>& args,
                  const CommandLineStreams& streams);
int runOverlaps(std::string_view word, const std::vector<std::string>& args,
                const CommandLineStreams& streams);
int runCount(std::string_view word, const std::vector<std::string>& args,
             const CommandLineStreams& streams);
int runMatch(std::string_view word, const std::vector<std::string>& args,
             const CommandLineStreams& streams);
int runSplit(std::string_view word, const std::vector<std::string>& args,
             const CommandLineStreams& streams);
int runHosts(std::string_view word, const std::vector<std::string>& args,
             const CommandLineStreams& streams);
int runAnonymize(std::string_view word, const std::vector<std::string>& args,
                 const CommandLineStreams& streams);

inline constexpr std::array<CommandEntry, 13> kCommands = {{
    {"CONVERSION", true, "CONVERSION [LINE-OPTION...] VALUE...\nCONVERSION [LINE-OPTION...] [-]",
     "convert each value (the conversions are listed below)", "", runConversion},
    {"show", false, "show [--json | --format FORMAT [--header]] [LINE-OPTION...] [ADDRESS...]",
     "every form of each address or prefix, and what it is",
     "--json --format --header --field --delimiter --append --null --quiet", runShow},
    {"aggregate", false, "aggregate [--ranges] [LIST...]",
     "the fewest prefixes that cover all the values", "--ranges", runAggregate},
    {"exclude", false, "exclude [--ranges] LIST [LIST...]",
     "the first list less the addresses of the others", "--ranges", runExclude},
    {"common", false, "common [--ranges] LIST [LIST...]", "the addresses that every list holds",
     "--ranges", runCommon},
    {"diff", false, "diff [--ranges] LIST LIST",
     "the addresses in one of two lists only; status 1 when any", "--ranges", runDiff},
    {"complement", false, "complement [--ranges] [--within PREFIX] [LIST...]",
     "the addresses of the space that the lists leave out", "--ranges --within", runComplement},
    {"overlaps", false, "overlaps [LIST...]",
     "the pairs of entries that share an address; status 1 when any", "", runOverlaps},
    {"count", false, "count [LIST...]", "the number of distinct addresses the lists hold", "",
     runCount},
    {"match", false,
     "match [OPTION...] PATTERNS [FILE...]\nmatch [OPTION...] -e PATTERNS | -f LIST [FILE...]",
     "the lines that hold an address in a set of networks",
     "-v -c -o -q -H -h -e -f --tag --port-dot --field --delimiter", runMatch},
    {"anonymize", false,
     "anonymize [--ipv4 BITS] [--ipv6 BITS] [--keep-nonglobal] [LINE-OPTION...] [LINE...]",
     "log lines with every address cut to its first bits",
     "--ipv4 --ipv6 --keep-nonglobal --field --delimiter --append --null --quiet", runAnonymize},
    {"split", false, "split PREFIX LENGTH\nsplit PREFIX --parts N\nsplit PREFIX --hosts H1,H2,...",
     "a prefix cut into subnets of one length, or sized for host counts", "--parts --hosts",
     runSplit},
    {"hosts", false, "hosts [--usable] [PREFIX | RANGE...]",
     "every address of each prefix or range, one a line", "--usable", runHosts},
}};

// The command that `word` names: by its name, or a family by the name or
// number of one of its members. Null when none.
const CommandEntry* findCommand(std::string_view word);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_COMMANDS_H
