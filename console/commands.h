// The commands of the command line, in one table that --help, the
// dispatch and the tests of the completion file and the manual page all
// read; each points at its table of options. A command is a file of its
// own with its run function here.
#ifndef IPCONV_CONSOLE_COMMANDS_H
#define IPCONV_CONSOLE_COMMANDS_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "options.h"

namespace ipconv {

// Runs a command: `word` is the word that named it, `words` what follows,
// read by its option table. Returns the exit status.
using CommandRun = int (*)(std::string_view word, const CommandWords& words,
                           const CommandLineStreams& streams);

// The option tables (option_tables.cpp).
extern const OptionTable kNoOptions;
extern const OptionTable kLineOptions;
extern const OptionTable kPrefixConversionOptions;
extern const OptionTable kShowOptions;
extern const OptionTable kRangesOptions;
extern const OptionTable kComplementOptions;
extern const OptionTable kMatchOptions;
extern const OptionTable kAnonymizeOptions;
extern const OptionTable kSplitOptions;
extern const OptionTable kHostsOptions;
extern const OptionTable kDbNetworksOptions;
extern const OptionTable kEnrichOptions;

struct CommandEntry {
  // The word that names it, or for a family of commands (the conversions)
  // the placeholder that stands for its members' names.
  std::string_view name;
  bool isFamily;
  // Its usage lines after "ipconv ", '\n' between two.
  std::string_view usage;
  std::string_view summary;
  const OptionTable* options;
  // One command line that --help gives as an example.
  std::string_view example;
  CommandRun run;
};

int runConversion(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams);
int runShow(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runAggregate(std::string_view word, const CommandWords& words,
                 const CommandLineStreams& streams);
int runExclude(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runCommon(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runDiff(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runComplement(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams);
int runOverlaps(std::string_view word, const CommandWords& words,
                const CommandLineStreams& streams);
int runCount(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runMatch(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runSplit(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runHosts(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runAnonymize(std::string_view word, const CommandWords& words,
                 const CommandLineStreams& streams);
int runEnrich(std::string_view word, const CommandWords& words, const CommandLineStreams& streams);
int runDbNetworks(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams);

inline constexpr std::array<CommandEntry, 15> kCommands = {{
    {"CONVERSION", true, "CONVERSION [LINE-OPTION...] VALUE...\nCONVERSION [LINE-OPTION...] [-]",
     "convert each value (the conversions are listed below)", &kLineOptions,
     "ipconv ipv4-to-decimal 192.168.1.1", runConversion},
    {"show", false,
     "show [--json | --format FORMAT [--header]] [LINE-OPTION...] [ADDRESS...]\n"
     "show [OPTION...] --db FILE [--db FILE] [--db-path PATH...] [ADDRESS...]",
     "every form of each address or prefix, and what it is", &kShowOptions,
     "ipconv show --format tsv --header 192.168.1.0/24 2001:db8::1", runShow},
    {"aggregate", false, "aggregate [--ranges] [LIST...]",
     "the fewest prefixes that cover all the values", &kRangesOptions,
     "ipconv aggregate < blocklist > blocklist.min", runAggregate},
    {"exclude", false, "exclude [--ranges] LIST [LIST...]",
     "the first list less the addresses of the others", &kRangesOptions,
     "ipconv exclude 0.0.0.0/0 10.0.0.0/8,192.168.0.0/16", runExclude},
    {"common", false, "common [--ranges] LIST [LIST...]", "the addresses that every list holds",
     &kRangesOptions, "ipconv common @rules.old @rules.new", runCommon},
    {"diff", false, "diff [--ranges] LIST LIST",
     "the addresses in one of two lists only; status 1 when any", &kRangesOptions,
     "ipconv diff @rules.old @rules.new", runDiff},
    {"complement", false, "complement [--ranges] [--within PREFIX] [LIST...]",
     "the addresses of the space that the lists leave out", &kComplementOptions,
     "ipconv complement --within 10.0.0.0/8 10.1.0.0/16", runComplement},
    {"overlaps", false, "overlaps [LIST...]",
     "the pairs of entries that share an address; status 1 when any", &kNoOptions,
     "ipconv overlaps @rules.new", runOverlaps},
    {"count", false, "count [LIST...]", "the number of distinct addresses the lists hold",
     &kNoOptions, "ipconv count 10.0.0.0/8,192.168.0.0/16", runCount},
    {"match", false,
     "match [OPTION...] PATTERNS [FILE...]\nmatch [OPTION...] -e PATTERNS | -f LIST [FILE...]\n"
     "match [OPTION...] --db FILE --country CC,... | --asn N,... [FILE...]",
     "the lines that hold an address in a set of networks", &kMatchOptions,
     "ipconv match --tag -f networks.list access.log", runMatch},
    {"anonymize", false,
     "anonymize [--ipv4 BITS] [--ipv6 BITS] [--keep-nonglobal] [LINE-OPTION...] [FILE...]",
     "log lines with every address cut to its first bits", &kAnonymizeOptions,
     "ipconv anonymize --ipv4 16 access.log > access.anon.log", runAnonymize},
    {"split", false, "split PREFIX LENGTH\nsplit PREFIX --parts N\nsplit PREFIX --hosts H1,H2,...",
     "a prefix cut into subnets of one length, or sized for host counts", &kSplitOptions,
     "ipconv split 10.0.0.0/24 --hosts 100,50,20", runSplit},
    {"hosts", false, "hosts [--usable] [PREFIX | RANGE...]",
     "every address of each prefix or range, one a line", &kHostsOptions,
     "ipconv hosts --usable 192.168.1.0/29", runHosts},
    {"enrich", false,
     "enrich --db FILE [--columns LIST] [--field N [--delimiter C] | --all] [--null TEXT] "
     "[FILE...]",
     "each line and, after a tab each, what MaxMind DB files say of its address", &kEnrichOptions,
     "ipconv enrich --db country.mmdb --db asn.mmdb < access.log", runEnrich},
    {"db-networks", false, "db-networks --db FILE [--country CC,...] [--asn N,...]",
     "the networks of countries or ASes in a MaxMind DB file", &kDbNetworksOptions,
     "ipconv db-networks --db country.mmdb --country DE,AT > dach.list", runDbNetworks},
}};

// The command that `word` names: by its name, or a family by the name or
// number of one of its members. Null when none.
const CommandEntry* findCommand(std::string_view word);

// The options of `command` when `word` names it: a conversion that takes
// --prefix has it besides the family's.
const OptionTable& optionsOf(const CommandEntry& command, std::string_view word);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_COMMANDS_H
