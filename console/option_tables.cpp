// Every option of every command, each written once: the parser reads
// these rows, --help prints them, and the tests hold the manual page and
// the completion to them.
#include "commands.h"
#include "geo_command.h"
#include "options.h"

namespace ipconv {
namespace {

// The options that put a command over one field of each line
// (field_layer.h): the conversions', show's and anonymize's.
constexpr Option kField = valued("--field", 'f', "N", checkFieldNumber,
                                 "read field N of each line, put the result in its place");
// checkDelimiter takes exactly one byte other than a newline, so a tab is typed as the byte
// itself: the two characters \t are refused. This row has no needs, unlike kMatchDelimiter, so the
// parser accepts it without --field.
constexpr Option kDelimiter = valued("--delimiter", 'd', "C", checkDelimiter,
                                     "the byte between fields (tab; a space splits at runs)");
// With -d , and -f 2, the line a,b,c whose second field converts to R becomes a,R,c without this
// flag and a,b,c,R with it.
constexpr Option kAppend =
    flag("--append", 'a', "keep the field, add the result as a new last field");
// A letter of '\0' means no short form: no word of the command line can hold that byte, so
// takeShort cannot match the row. An empty TEXT ("--null=") passes the check, which refuses only a
// newline.
constexpr Option kNull = valued("--null", '\0', "TEXT", checkNullText,
                                "write a refused value as TEXT (e.g. '\\N'), pass TEXT "
                                "through, and exit 0 for refusals");
// Flags join in one word until a letter takes a value: "-qaf2" gives --quiet, --append and --field
// with the value 2.
constexpr Option kQuiet = flag("--quiet", 'q', "no diagnostic for refused values");
// The commands that read lines one at a time, each on its own.
constexpr Option kJobs = valued("--jobs", 'j', "N", checkJobs,
                                "threads for a regular file's lines (the cores this process "
                                "may use); the output is one thread's");

constexpr Option kPrefix = valued("--prefix", '\0', "P", checkMacPrefix,
                                  "the address in the IPv6 /64 P rather than the link-local one");

// Neither this row nor kFormat names the other, so both may be given. They stay in
// CommandWords::options in the order typed, where last() can tell which came later.
constexpr Option kJson = flag("--json", '\0', "one JSON object per address (--format json)");
// The help text and checkShowFormat each spell out the four formats; a new one has to be added to
// both. The comparison is exact, so "JSON" is refused.
constexpr Option kFormat =
    valued("--format", '\0', "FORMAT", checkShowFormat,
           "text (the default), json, tsv (a row per address, a column per JSON key) "
           "or env (IPCONV_KEY='value' lines for one ADDRESS, for a shell's eval)");
// `needs` can name options but not their values, so the tie to tsv is told in the help only and
// the parser accepts --header by itself.
constexpr Option kHeader = flag("--header", '\0', "with --format tsv, the column names first");

constexpr Option kRanges =
    flag("--ranges", '\0', "write the addresses as FIRST-LAST ranges, not as prefixes");
constexpr Option kWithin =
    valued("--within", '\0', "PREFIX", checkWithin,
           "what the lists leave out of PREFIX (or a range), not of each family's space");

// match's, which are grep's where grep has them.
constexpr Option kInvert =
    flag("-v", 'v', "select the lines without an address in the set")
        .refusing("-o --tag", "the lines it selects hold no address in the set");
// judge looks at conflicts before it applies overrides, so "-v -o -c" is still refused, although
// -c alone would have dropped the -o. Without -v, "-oc" and "-co" both leave just -c.
constexpr Option kCount =
    flag("-c", 'c', "print only the count of selected lines (per FILE)").winningOver("-o");
constexpr Option kOnly = flag("-o", 'o', "print each address found in the set, one a line");
constexpr Option kMatchQuiet =
    flag("-q", 'q', "print nothing; status 0 at the first selected line").winningOver("-c -o");
constexpr Option kNames =
    flag("-H", 'H', "name the FILE before each line (the default with several FILEs)");
// Here -h is an ordinary flag, as help is reached by --help only. Given with -H, both are kept, in
// the order typed.
constexpr Option kNoNames = flag("-h", 'h', "do not name the FILE");
// With no check the text is stored as typed. Each -e is kept as an entry of its own, and
// CommandWords::value returns only the last, so code that wants them all has to walk `options`.
constexpr Option kPatterns = valued("-e", 'e', "PATTERNS", nullptr,
                                    "the entries of PATTERNS, commas or blanks between them");
constexpr Option kListFile =
    valued("-f", 'f', "LIST", nullptr,
           "the entries of the file LIST, one a line, each optionally with a tag after it");
// The conflict with -v is written once, in kInvert's row; judge finds it whichever of the two was
// typed first.
constexpr Option kTag = flag("--tag", '\0',
                             "after each line (or address), a tab, the narrowest entry holding "
                             "its address, a tab and that entry's tag");
// No short letter here, because -f is already the list file in this command's table.
constexpr Option kMatchField = valued("--field", '\0', "N", checkFieldNumber,
                                      "look only at field N, which must be one address");
constexpr Option kPortDot =
    flag("--port-dot", '\0', "read ADDRESS.PORT as tcpdump and netstat write it (10.0.0.1.443)");
constexpr Option kMatchDelimiter =
    valued("--delimiter", '\0', "C", checkDelimiter,
           "fields end at C (tab by default), or at runs of blanks when C is a blank")
        .needing("--field");

// A row carries no default: the 24 is help text, and value() returns nothing when the option is
// not given. 0 is accepted.
constexpr Option kIpv4Bits = valued("--ipv4", '\0', "BITS", checkIpv4Bits,
                                    "keep the first BITS bits of IPv4 addresses (24)");
constexpr Option kIpv6Bits = valued("--ipv6", '\0', "BITS", checkIpv6Bits,
                                    "keep the first BITS bits of IPv6 addresses (48)");
constexpr Option kKeepNonGlobal =
    flag("--keep-nonglobal", '\0', "leave addresses that are not globally reachable as they are");

// Without a check, any text gets through the parser, so whether N is a power of two is still open
// when the words have been read.
constexpr Option kParts = valued("--parts", '\0', "N", nullptr, "N equal parts, N a power of two");
constexpr Option kHosts = valued("--hosts", '\0', "H1,H2,...", nullptr,
                                 "the smallest subnet for each host count, largest first");
constexpr Option kUsable =
    flag("--usable", '\0', "leave out an IPv4 prefix's network and broadcast addresses");

// The commands that read MaxMind DB files.
constexpr Option kDb = valued("--db", '\0', "FILE", nullptr, "the MaxMind DB file (.mmdb) to read");
constexpr Option kCountry =
    valued("--country", '\0', "CC,...", checkCountryCodes,
           "the networks of these countries (ISO codes); more than once adds to the list");
constexpr Option kAsn = valued("--asn", '\0', "N,...", checkAsNumbers,
                               "the networks of these AS numbers (3320 or AS3320); more than "
                               "once adds to the list");
// judge requires every name in `needs`, so a row cannot ask for "--country or --asn"; --db alone
// passes the parser.
constexpr Option kMatchDb =
    valued("--db", '\0', "FILE", nullptr,
           "with --country or --asn: the networks that the MaxMind DB file FILE gives them "
           "are in the set too, as db-networks writes them");
// needing returns a changed copy, so kCountry itself stays free of the need in db-networks' table.
// The name is still "--country", which is what has() and value() compare.
constexpr Option kMatchCountry = kCountry.needing("--db");
constexpr Option kMatchAsn = kAsn.needing("--db");
// Repeated files keep their command-line order in `options`, on which "the first that has it"
// depends.
constexpr Option kEnrichDb =
    valued("--db", '\0', "FILE", nullptr,
           "a MaxMind DB file; more than once, each column from the first that has it");
constexpr Option kColumns =
    valued("--columns", '\0', "LIST", checkEnrichColumns,
           "the columns added, from country, country_name, continent, city, region, asn, "
           "as_org and network (country,asn,as_org)");
constexpr Option kEnrichField =
    valued("--field", 'f', "N", checkFieldNumber, "the address of field N, which must be one");
constexpr Option kEnrichDelimiter =
    valued("--delimiter", 'd', "C", checkDelimiter,
           "fields end at C (tab by default), or at runs of blanks when C is a blank")
        .needing("--field");
// --delimiter is shut out as well, without being named: it needs --field, which this row refuses.
constexpr Option kAll = flag("--all", '\0', "every address of the line, the columns repeated")
                            .refusing("--field", "one field holds one address");
constexpr Option kEnrichNull =
    valued("--null", '\0', "TEXT", checkNullText,
           "what a column holds when no database has its value (empty by default)");

constexpr Option kShowDb =
    valued("--db", '\0', "FILE", nullptr,
           "also where the address is, from the MaxMind DB file FILE (a prefix by its first "
           "address); more than once, each field from the first that has it");
// The blank is part of one value, so the path has to reach the program as a single, quoted word.
constexpr Option kDbPath =
    valued("--db-path", '\0', "PATH", checkLookupPath,
           "also the value at PATH in the address's record, in mmdblookup's words "
           "('location latitude'); more than once for more values")
        .needing("--db");

// The order of a row array is the order of --help. Names and letters must be unique within one: on
// a repeat, find would return the first row of that name, but takeShort the last of that letter.
constexpr const Option* kLineRows[] = {&kField, &kDelimiter, &kAppend, &kNull, &kQuiet, &kJobs};
constexpr const Option* kPrefixConversionRows[] = {&kPrefix, &kField, &kDelimiter, &kAppend,
                                                   &kNull,   &kQuiet, &kJobs};
constexpr const Option* kShowRows[] = {&kJson, &kFormat, &kHeader, &kField,  &kDelimiter, &kAppend,
                                       &kNull, &kQuiet,  &kJobs,   &kShowDb, &kDbPath};
constexpr const Option* kRangesRows[] = {&kRanges};
constexpr const Option* kComplementRows[] = {&kRanges, &kWithin};
constexpr const Option* kMatchRows[] = {&kInvert,  &kCount,        &kOnly,       &kMatchQuiet,
                                        &kNames,   &kNoNames,      &kPatterns,   &kListFile,
                                        &kTag,     &kPortDot,      &kMatchField, &kMatchDelimiter,
                                        &kMatchDb, &kMatchCountry, &kMatchAsn,   &kJobs};
constexpr const Option* kAnonymizeRows[] = {&kIpv4Bits, &kIpv6Bits,  &kKeepNonGlobal,
                                            &kField,    &kDelimiter, &kAppend,
                                            &kNull,     &kQuiet,     &kJobs};
constexpr const Option* kSplitRows[] = {&kParts, &kHosts};
constexpr const Option* kHostsRows[] = {&kUsable};
constexpr const Option* kDbNetworksRows[] = {&kDb, &kCountry, &kAsn};
constexpr const Option* kEnrichRows[] = {&kEnrichDb, &kColumns,    &kEnrichField, &kEnrichDelimiter,
                                         &kAll,      &kEnrichNull, &kJobs};

}  // namespace

// An array cannot have zero elements, so tableOf cannot build this one. begin() equals end(), and
// the loops over it do nothing; --help still works because takeLong knows it apart from the table.
const OptionTable kNoOptions{nullptr, 0};
// tableOf takes the count from the array's type, so a row added above needs no change here. The
// table only points at the array, which has to outlive it, as these namespace-scope constants do.
const OptionTable kLineOptions = tableOf(kLineRows);
const OptionTable kPrefixConversionOptions = tableOf(kPrefixConversionRows);
const OptionTable kShowOptions = tableOf(kShowRows);
const OptionTable kRangesOptions = tableOf(kRangesRows);
const OptionTable kComplementOptions = tableOf(kComplementRows);
const OptionTable kMatchOptions = tableOf(kMatchRows);
const OptionTable kAnonymizeOptions = tableOf(kAnonymizeRows);
const OptionTable kSplitOptions = tableOf(kSplitRows);
const OptionTable kHostsOptions = tableOf(kHostsRows);
const OptionTable kDbNetworksOptions = tableOf(kDbNetworksRows);
const OptionTable kEnrichOptions = tableOf(kEnrichRows);

}  // namespace ipconv
