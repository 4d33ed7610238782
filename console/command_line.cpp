/*
 * Turns the words of a command line into one run and its exit status. The first word picks an
 * entry of kCommands, the words after it are read against that entry's option table, and then
 * either the entry's run function or its help text is carried out. Conversions share one family
 * entry, so the typed word travels along with the entry to say which conversion is meant. Help and
 * version texts go out through a Session like the output of a command, while usage errors go to
 * the error stream. Running out of memory anywhere below the entry point ends in a message and a
 * status.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "commands.h"
#include "convert/conversions.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "options.h"
#include "session.h"
#include "version.h"

namespace ipconv {
namespace {

// Usage lines, summaries, conversions and the two option lists come from the tables, so a new
// entry there shows up here by itself. The prose between them is fixed text and has to be edited
// by hand when a command's behaviour changes.
void printHelp(std::ostream& out) {
  out << "Usage: ipconv                      the interactive menu\n";
  for (const CommandEntry& command : kCommands) {
    // A view of its own, because the loop eats it from the front; the table's text stays as it is.
    std::string_view usage = command.usage;
    std::size_t end = 0;
    // Gives each line of a usage text its own "or:" line: "a X\na Y" is cut at 3, then 4
    // characters are dropped, and the second search finds no newline, so substr takes the rest and
    // the loop ends. The test comes last so that a usage of one line is written too. A usage text
    // must not end with a newline here, or an empty "or:" line would follow it.
    do {
      end = usage.find('\n');
      out << "  or:  ipconv " << usage.substr(0, end) << '\n';
      usage.remove_prefix(end == std::string_view::npos ? usage.size() : end + 1);
    } while (end != std::string_view::npos);
  }
  out << "  or:  ipconv --help | --version\n"
         "Convert IP address texts, with the results the menu's entries give, and work\n"
         "with prefixes and ranges of addresses.\n"
         "\n"
         "Commands:\n";
  for (const CommandEntry& command : kCommands) {
    std::string name(command.name);
    // Pads the name to a column of 12, but resize also cuts: a longer name would lose its end, and
    // one of exactly 12 would touch its summary.
    name.resize(12, ' ');
    out << "  " << name << command.summary << '\n';
  }
  out << "\n"
         "Values are read in their standard spellings: IPv4 dotted quads; IPv6 as\n"
         "RFC 4291 writes it, compressed or not, with a dotted quad for the last 32\n"
         "bits, in either letter case; numbers in unsigned decimal or 0x hexadecimal;\n"
         "binary texts of exactly 32 or 128 characters 0 and 1.\n"
         "\n"
         "With VALUEs, convert each one and print one line per value. With no VALUE,\n"
         "or with -, convert each line of standard input to one line of output;\n"
         "spaces, tabs, CRs, VTs and FFs at either end of a value are not part of\n"
         "it, and a blank line gives a blank line. A refused value gives an empty\n"
         "output line and a message on standard error that says what is wrong and\n"
         "where. Options may stand anywhere before --; a word that begins with '-'\n"
         "and a digit, and every word after --, is a value.\n"
         "\n"
         "LINE-OPTIONs, for the conversions, show (json or tsv) and anonymize:\n";
  // Collects option help as a string, since appendOptionHelp adds to a string and not to a stream;
  // it is used again for match's options further down.
  std::string options;
  appendOptionHelp(options, kLineOptions);
  out << options
      << "\n"
         "CONVERSION is a name or a menu number:\n";
  for (const Conversion& conversion : kConversions) {
    // A conversion whose number is not above 0 has no menu number and is listed by name alone,
    // with the number's column left blank.
    std::string number = conversion.number > 0 ? std::to_string(conversion.number) : "";
    // Aligns the number to the right in 4 columns: "7" gets three blanks before it, "12" two, and
    // an empty number four. The number may have at most 4 digits, because the subtraction is
    // unsigned and would wrap to a huge count for a fifth.
    number.insert(0, 4 - number.size(), ' ');
    std::string name(conversion.command);
    // As with the commands' names above, a name longer than 18 characters would be cut.
    name.resize(18, ' ');
    out << number << "  " << name << conversion.description << '\n';
  }
  out << "\n"
         "A prefix is ADDRESS/LENGTH (192.168.1.0/24, 2001:db8::/32), a range\n"
         "FIRST-LAST (10.0.0.1-10.0.0.6); IPv6 results are written as RFC 5952 says.\n"
         "Netmasks and their lengths are IPv4's only. Reverse DNS names are full names\n"
         "under in-addr.arpa or ip6.arpa, in either letter case, with or without the\n"
         "final dot; ip-to-ptr gives a prefix's zones. Hex texts are eight digits.\n"
         "\n"
         "show prints every form of each IPv4 or IPv6 ADDRESS (of each line of\n"
         "standard input when none is given): for IPv4 its decimal, hex and binary\n"
         "texts and its mapped and 6to4 IPv6 addresses; for IPv6 its full and short\n"
         "(RFC 5952) texts, decimal and binary texts, the MAC of a modified EUI-64\n"
         "identifier, and the IPv4 address it carries as mapped, 6to4, NAT64, Teredo\n"
         "(with server and port), ISATAP or compatible.\n"
         "For a prefix it adds its network: netmask, wildcard and broadcast (IPv4),\n"
         "first and last address, host range (IPv4), the counts of addresses and\n"
         "hosts, and the previous, next and parent prefix. Then its reverse DNS name\n"
         "(a prefix's zones), its type in the IANA\n"
         "special-purpose registries, whether it is globally reachable, and the type\n"
         "of a carried IPv4 address. An IPv6 ADDRESS may carry a zone index\n"
         "(fe80::1%eth0), which show alone takes. An ADDRESS may also be a full\n"
         "reverse DNS name; numbers and hex texts name no family and stay the\n"
         "conversions'. With --json (--format json) it writes one JSON object per\n"
         "address; with --format tsv one row per address, a column for each JSON key\n"
         "(--header names them); with --format env IPCONV_KEY='value' lines for one\n"
         "ADDRESS, quoted for a shell's eval.\n"
         "With --db FILE (a MaxMind DB file; a City or Country one and an ASN one may\n"
         "be given together) show adds where the address is: country, continent,\n"
         "region, city, AS and the database's network, and with --db-path PATH any\n"
         "other value of its record, in mmdblookup's words. A prefix is looked up by\n"
         "its first address, an IPv4-mapped or NAT64 address by the IPv4 address it\n"
         "carries (\"DB address\" says which); an address no database holds gets none.\n"
         "\n"
         "anonymize copies each line with every address in it cut to its first bits\n"
         "(--ipv4 24 and --ipv6 48 by default), the rest zero; an IPv6 address that\n"
         "carries an IPv4 address (mapped, 6to4, NAT64, Teredo, ISATAP, compatible)\n"
         "keeps its carrier's bits and has the IPv4 address cut by the IPv4 rule.\n"
         "--keep-nonglobal leaves addresses that are not globally reachable as they are.\n"
         "\n"
         "aggregate reads addresses, prefixes and ranges of both families (the VALUEs,\n"
         "or the lines of standard input when none is given) and prints the fewest\n"
         "prefixes that cover exactly the addresses they stand for, sorted, IPv4\n"
         "first, one a line, each with its length (1.2.3.4/32).\n"
         "\n"
         "Lists as sets: each LIST is one argument, values separated by commas\n"
         "(10.0.0.0/8,192.168.0.0/16), or @FILE with one value a line (blank lines and\n"
         "# comments allowed; @- or - is standard input). aggregate takes LISTs too.\n"
         "exclude writes the first list less the others, common what every list\n"
         "holds, complement what the lists leave out of each family's space (or of\n"
         "--within PREFIX), all as aggregate writes a list, or as FIRST-LAST ranges\n"
         "with --ranges. diff writes what one list holds and the other does not,\n"
         "'< ' before the first's and '> ' before the second's, with status 0 when\n"
         "they hold the same addresses and 1 when not. overlaps writes each pair of\n"
         "entries that share an address, as written with their lines (or places\n"
         "among the commas), and whether one equals, holds, is inside or overlaps\n"
         "the other; status 1 when any. count writes 'IPv4 N' and 'IPv6 N', the\n"
         "distinct addresses of each family. complement, overlaps and count read\n"
         "standard input when no LIST is given. A refused value is diagnosed and\n"
         "no result is written: status 1 (2 for diff and overlaps); a FILE that\n"
         "cannot be read gives status 2, and so does output that diff or overlaps\n"
         "could not write.\n"
         "\n"
         "match prints the lines of the FILEs (of standard input when none is given,\n"
         "or for -) that hold an address in the set: the entries of PATTERNS\n"
         "(addresses, prefixes and ranges of both families, or any, separated by\n"
         "commas or blanks), of each -e PATTERNS, and of each -f LIST file (one entry\n"
         "a line, then optionally a blank and a tag; blank lines and # comments).\n"
         "An address is found anywhere in a line: a dotted quad or IPv6 text that no\n"
         "letter, digit or dot continues (1.2.3.4:80, [2001:db8::1]:443, id=10.0.0.1,,\n"
         "::ffff:10.0.0.1:443, %2F10.0.0.1). An IPv4 entry holds the IPv4-mapped\n"
         "spelling of its addresses too (::ffff:10.0.0.1 for 10.0.0.0/8).\n"
         "Its options:\n";
  // Emptied first, or the line options gathered earlier would be printed again under match.
  options.clear();
  appendOptionHelp(options, kMatchOptions);
  // One literal runs from here to the end of the help, so backslashes are escaped for C++: '\\N'
  // in the examples reaches the reader as '\N'.
  out << options
      << "Its status is grep's: 0 when a line was selected, 1 when none, 2 for a\n"
         "usage error, a refused entry or a FILE that could not be read.\n"
         "\n"
         "split writes the subnets of PREFIX of length LENGTH, or of N equal parts (N a\n"
         "power of two), one a line, as it finds them. With --hosts it places the\n"
         "smallest subnet for each host count (usable hosts as show counts them),\n"
         "largest first, and writes each subnet, a blank and its count in address\n"
         "order; or says how many addresses are missing when they do not fit.\n"
         "\n"
         "hosts writes every address of each PREFIX or RANGE (or address), one a line;\n"
         "--usable leaves out an IPv4 prefix's network and broadcast addresses as show\n"
         "does (a /31 keeps both, RFC 3021). Both stream: hosts ::/0 | head answers\n"
         "at once.\n"
         "\n"
         "enrich copies each line of the FILEs (of standard input when none is given)\n"
         "and adds, each after a tab, the --columns (country,asn,as_org by default;\n"
         "also country_name, continent, city, region, network) that the databases\n"
         "(--db FILE, repeatable: the first that has a value gives it) hold for the\n"
         "line's first address, for field N's with --field, or for every address\n"
         "with --all, the columns repeated. An address no database holds, or a line\n"
         "without one, gets --null's TEXT (empty by default) in each column.\n"
         "An IPv4-mapped or NAT64 address is looked up by the address it carries.\n"
         "db-networks writes the networks that a MaxMind DB file (.mmdb: GeoLite2,\n"
         "GeoIP2, DB-IP, ip-location-db) gives to any of the countries (--country\n"
         "DE,AT, ISO codes) or AS numbers (--asn 3320,AS64496) asked, aggregated, IPv4\n"
         "first, as aggregate writes a list. A file that is not a usable database,\n"
         "or a broken one, gives status 2 and no network; no network at all, status 1.\n"
         "match --db FILE --country/--asn selects by those networks too.\n"
         "\n"
         "mac-to-ipv6 writes the link-local address of a MAC (00:11:22:33:44:55,\n"
         "00-11-22-33-44-55 or 0011.2233.4455) by its modified EUI-64 identifier, or\n"
         "with --prefix P/64 the address in that prefix;\n"
         "ipv6-to-mac the MAC back, and show shows it as MAC.\n"
         "\n"
         "ipconv CMD --help gives a command's usage, its options and an example.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "  -V, --version  output version information and exit\n"
         "\n"
         "Exit status: 0 when every value was converted, 1 when a value was refused or\n"
         "input could not be read or output written, 2 for a usage error.\n"
         "\n"
         "Examples:\n"
         "  ipconv ipv4-to-decimal 192.168.1.1      prints 3232235777\n"
         "  ipconv 7 < addresses | paste addresses -\n"
         "  ipconv range-to-cidr 10.0.0.1-10.0.0.6\n"
         "  ipconv aggregate < blocklist > blocklist.min\n"
         "  ipconv exclude 0.0.0.0/0 10.0.0.0/8,192.168.0.0/16\n"
         "  ipconv diff @rules.old @rules.new\n"
         "  ipconv match --tag -f networks.list access.log\n"
         "  ipconv 5 --field 2 --null '\\N' < table.tsv\n"
         "  ipconv anonymize --ipv4 16 < access.log\n"
         "  ipconv split 10.0.0.0/24 --hosts 100,50,20\n"
         "  ipconv mac-to-ipv6 --prefix 2001:db8::/64 00:11:22:33:44:55\n";
}

// `ipconv CMD --help`: its usage, what it does, its options and an
// example. A conversion is named in the family's usage, and described as
// the conversions' table describes it.
std::string commandHelp(const CommandEntry& command, std::string_view word) {
  // The entry's own name and summary serve for a plain command; for the family they are replaced
  // below by those of the conversion asked for.
  std::string_view name = command.name;
  std::string_view summary = command.summary;
  if (command.isFamily) {
    // Not checked for null: the family's entry is found only for a word that findConversion knows,
    // so command and word must come from the same lookup. The word may be a menu number, and
    // conversion.command then gives the name to show.
    const Conversion& conversion = *findConversion(word);
    name = conversion.command;
    summary = conversion.description;
  }
  std::string help;
  std::string_view usage = command.usage;
  // Stops when nothing of the usage is left, so an empty usage gives no line and a newline at the
  // end adds none, unlike the loop in printHelp.
  for (std::size_t line = 0; !usage.empty(); ++line) {
    // With no newline left, find returns npos, and min brings it down to the size so that the last
    // line is taken whole.
    const std::size_t end = std::min(usage.find('\n'), usage.size());
    std::string text(usage.substr(0, end));
    if (command.isFamily) {
      // Puts the conversion's name over the family's, by length and without comparing, so every
      // line of the family's usage has to begin with the family's name.
      text.replace(0, command.name.size(), name);
    }
    help += line == 0 ? "Usage: ipconv " : "  or:  ipconv ";
    help += text;
    help += '\n';
    // Drops the line and its newline. The last line has no newline to drop, so for 3 characters
    // left end + 1 is 4 and min keeps it at 3; remove_prefix past the end would be undefined.
    usage.remove_prefix(std::min(end + 1, usage.size()));
  }
  // The summary begins a sentence here.
  help += static_cast<char>(std::toupper(static_cast<unsigned char>(summary.front())));
  help += summary.substr(1);
  help += ".\n\nOptions:\n";
  // Taken from optionsOf, as dispatch does before it reads the words, so the options listed are
  // the ones the command accepts.
  appendOptionHelp(help, optionsOf(command, word));
  appendHelpOptionHelp(help);
  help += "\nExample:\n  ";
  // A conversion with a prefixOption gets an example that shows --prefix, since the family's
  // shared example belongs to no one conversion. findConversion is reached only for the family,
  // where it cannot return null.
  help += command.isFamily && findConversion(word)->prefixOption != nullptr
              ? "ipconv mac-to-ipv6 --prefix 2001:db8::/64 00:11:22:33:44:55"
              : command.example;
  help += '\n';
  return help;
}

// Text that goes out as a run's output, so that a failed write is
// reported as any other.
int writeText(const CommandLineStreams& streams, std::string_view text) {
  Session session(streams);
  session.out() += text;
  return session.end();
}

// Needs at least one word, since front() is read before anything is tested. The order of the tests
// matters: help and version first, then the commands, and only a word that none of them took is
// reported as an unknown option or conversion.
int dispatch(const std::vector<std::string>& allArgs, const CommandLineStreams& streams) {
  // "--" ends the options, as everywhere: what follows is the command.
  const bool optionsEnded = allArgs.front() == "--";
  // Leaves out only a leading "--". The words after the command are still read for options, so "--
  // hosts --usable" passes --usable to hosts as usual.
  const std::vector<std::string> args(allArgs.begin() + (optionsEnded ? 1 : 0), allArgs.end());
  // Reached by "--" with nothing after it.
  if (args.empty()) {
    return usageError(streams.err, {}, "missing conversion");
  }
  const std::string& first = args.front();
  // After "--" this test is skipped, so "-- --help" is looked up as a command's name instead of
  // printing the help.
  if (!optionsEnded && (first == "-h" || first == "--help")) {
    // Built whole in memory first, because printHelp writes to a stream and writeText takes
    // finished text.
    std::ostringstream help;
    printHelp(help);
    return writeText(streams, help.str());
  }
  if (!optionsEnded && (first == "-V" || first == "--version")) {
    return writeText(streams, "ipconv " IPCONV_VERSION "\n");
  }
  if (const CommandEntry* command = findCommand(first)) {
    CommandWords words;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // A problem with the words is reported before words.help is looked at, and in either case the
    // command's run function is not called.
    if (const auto problem = readCommandWords(optionsOf(*command, first), rest, words)) {
      return usageError(streams.err, first, *problem);
    }
    if (words.help) {
      return writeText(streams, commandHelp(*command, first));
    }
    // Passes the word as typed and not command->name: the family's entry is the same for every
    // conversion, and run could not tell them apart otherwise. It is also the word that runExclude
    // puts in its usage errors.
    return command->run(first, words, streams);
  }
  // A lone "-" is too short to count as an option and falls through to the unknown conversion
  // message, as does an empty word.
  if (!optionsEnded && first.size() > 1 && first[0] == '-') {
    return usageError(streams.err, {}, "unrecognized option " + quoted(first));
  }
  return usageError(streams.err, {}, "unknown conversion " + quoted(first));
}

}  // namespace

// Returns a pointer into kCommands, or null when no entry takes the word. If two entries could
// take it, the one earlier in the table wins.
const CommandEntry* findCommand(std::string_view word) {
  for (const CommandEntry& command : kCommands) {
    // The family's entry is matched through findConversion alone; its own name is not compared,
    // being a placeholder in the usage text.
    if (command.isFamily ? findConversion(word) != nullptr : command.name == word) {
      return &command;
    }
  }
  return nullptr;
}

// For the family, word must be one that findConversion knows, as it is after findCommand has
// returned that entry; the result is not tested for null. The reference is to a shared table, not
// to a copy.
const OptionTable& optionsOf(const CommandEntry& command, std::string_view word) {
  // isFamily is tested first so that the word of a plain command, for which findConversion may
  // return null, is not looked up and dereferenced.
  if (command.isFamily && findConversion(word)->prefixOption != nullptr) {
    return kPrefixConversionOptions;
  }
  return *command.options;
}

// args must hold at least one word, as dispatch requires. Only std::bad_alloc is turned into a
// status here; other exceptions pass on to the caller.
int runCommandLine(const std::vector<std::string>& args, const CommandLineStreams& streams) {
  try {
    return dispatch(args, streams);
  } catch (const std::bad_alloc&) {
    // What was pending went with the run that failed: only whole blocks
    // were written, and aggregate writes nothing before it has all.
    streams.err << "ipconv: out of memory" << std::endl;
    return kExitNone;
  }
}

}  // namespace ipconv
