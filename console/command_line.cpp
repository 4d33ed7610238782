#include "command_line.h"

#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/conversions.h"
#include "convert/network.h"
#include "convert/result.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"
#include "line_reader.h"
#include "output_buffer.h"
#include "show.h"
#include "stream_failure.h"
#include "version.h"

namespace ipconv {
namespace {

constexpr int kConverted = 0;
constexpr int kRefused = 1;
constexpr int kUsageError = 2;

void printHelp(std::ostream& out) {
  out << "Usage: ipconv                      the interactive menu\n"
         "  or:  ipconv CONVERSION VALUE...\n"
         "  or:  ipconv CONVERSION [-]\n"
         "  or:  ipconv show [--json] [ADDRESS...]\n"
         "  or:  ipconv aggregate [VALUE...]\n"
         "  or:  ipconv --help | --version\n"
         "Convert IP address texts, with the results the menu's entries give, and work\n"
         "with prefixes and ranges of addresses.\n"
         "\n"
         "Values are read in their standard spellings: IPv4 dotted quads; IPv6 as\n"
         "RFC 4291 writes it, compressed or not, with a dotted quad for the last 32\n"
         "bits, in either letter case; numbers in unsigned decimal or 0x hexadecimal;\n"
         "binary texts of exactly 32 or 128 characters 0 and 1.\n"
         "\n"
         "With VALUEs, convert each one and print one line per value. With no VALUE,\n"
         "or with -, convert each line of standard input to one line of output;\n"
         "blanks around a value and a CR before the newline are ignored, and a blank\n"
         "line gives a blank line. A refused value gives an empty output line and a\n"
         "message on standard error that says what is wrong and where. Every argument\n"
         "after CONVERSION is a value, even one that begins with '-'.\n"
         "\n"
         "CONVERSION is a name or a menu number:\n";
  for (const Conversion& conversion : kConversions) {
    std::string number = conversion.number > 0 ? std::to_string(conversion.number) : "";
    number.insert(0, 4 - number.size(), ' ');
    std::string name(conversion.command);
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
         "(RFC 5952) texts, decimal and binary texts, and the IPv4 address it carries\n"
         "as mapped, 6to4, NAT64, Teredo (with server and port), ISATAP or compatible.\n"
         "For a prefix it adds its network: netmask, wildcard and broadcast (IPv4),\n"
         "first and last address, host range (IPv4) and the counts of addresses and\n"
         "hosts. Then its reverse DNS name (a prefix's zones), its type in the IANA\n"
         "special-purpose registries, whether it is globally reachable, and the type\n"
         "of a carried IPv4 address. An IPv6 ADDRESS may carry a zone index\n"
         "(fe80::1%eth0), which show alone takes. With --json it writes one JSON\n"
         "object per address.\n"
         "\n"
         "aggregate reads addresses, prefixes and ranges of both families (the VALUEs,\n"
         "or the lines of standard input when none is given) and prints the fewest\n"
         "prefixes that cover exactly the addresses they stand for, sorted, IPv4\n"
         "first, one a line, each with its length (1.2.3.4/32).\n"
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
         "  ipconv aggregate < blocklist > blocklist.min\n";
}

int usageError(std::ostream& err, const std::string& problem) {
  err << "ipconv: " << problem << "\nTry 'ipconv --help'." << std::endl;
  return kUsageError;
}

// A value in a diagnostic is cut to this many bytes, its length given.
constexpr std::size_t kShownBytes = 64;

// Appends a value as a diagnostic shows it: quoted, with control and other
// non-printable bytes as \xHH, so that no input can drive the terminal,
// and cut to kShownBytes with its length given.
void appendShown(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\'';
  for (const char c : value.substr(0, kShownBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    }
  }
  out += '\'';
  if (value.size() > kShownBytes) {
    out += "... (";
    out += std::to_string(value.size());
    out += " bytes)";
  }
}

// A refusal's message, and where the fault stands: "byte 4 is above 255
// (at 7)".
void appendReason(std::string& out, const Refusal& refusal) {
  out += refusal.message;
  if (refusal.position > 0) {
    out += " (at ";
    out += std::to_string(refusal.position);
    out += ')';
  }
}

std::string shown(std::string_view value) {
  std::string out;
  appendShown(out, value);
  return out;
}

// What a line too long to be a value is refused with: no part of it is
// shown, since no part of it is kept. In JSON its "input" is null.
constexpr std::string_view kLineTooLong = "line too long (over 65536 bytes)\n";
constexpr std::string_view kLineTooLongJson =
    "{\"input\":null,\"error\":\"line too long (over 65536 bytes)\"}\n";
static_assert(LineReader::kLongestLine == 65536, "the messages name the longest line");

// Blanks around a value, and the CR of a CR LF line end, are not part of it.
// Most lines have none, and are taken as they are after a look at each end.
constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && isBlank(*first)) {
    ++first;
  }
  while (last != first && isBlank(last[-1])) {
    --last;
  }
  return {first, static_cast<std::size_t>(last - first)};
}

// The state of one run: its streams, and whether any value was refused.
//
// Results and diagnostics are collected and written in large blocks, or
// line by line to a terminal. Diagnostics go out with the block of results
// they belong to, so that after a write fails nothing more is converted or
// reported than that failure.
class Run {
 public:
  explicit Run(const CommandLineStreams& streams)
      : io_(streams),
        out_(streams.out, streams.outIsTerminal),
        err_(streams.err, streams.errIsTerminal) {}

  // One value of a conversion: its result line, or an empty line and a
  // diagnostic. `line` is the value's input line number, 0 for an argument;
  // a blank input line gives a blank line, a blank argument is refused.
  void convert(const Conversion& conversion, std::string_view value, std::size_t line) {
    std::string& text = out_.text();
    if (!value.empty() || line == 0) {
      if (const auto refusal = conversion.standard(value, text)) {
        refuse(value, line, *refusal);
      }
    }
    text += '\n';
  }

  // Every form of one address, as a block of aligned lines with a blank
  // line before every block but the first, or as one JSON object.
  void show(std::string_view address, std::size_t line, bool json) {
    if (address.empty() && line > 0) {
      return;
    }
    const auto fields = showFields(address);
    std::string& text = out_.text();
    if (!fields) {
      refuse(address, line, fields.refusal());
      if (json) {
        std::string reason;
        appendReason(reason, fields.refusal());
        appendShowJsonError(text, address, reason);
      }
      return;
    }
    if (json) {
      appendShowJson(text, address, fields.value());
    } else {
      if (blocksShown_++ > 0) {
        text += '\n';
      }
      appendShowLines(text, fields.value());
    }
  }

  // Appends whole lines to the output.
  void write(std::string_view lines) { out_.text() += lines; }

  // One value for aggregate: the addresses it stands for join `set`, or
  // it gets a diagnostic. A blank input line stands for nothing; a blank
  // argument is refused.
  void collect(RangeSet& set, std::string_view value, std::size_t line) {
    if (value.empty() && line > 0) {
      return;
    }
    const Result<Range> range = readAddressRange(value);
    if (!range) {
      refuse(value, line, range.refusal());
      return;
    }
    set.add(range.value());
  }

  // The fewest prefixes that cover a merged set, one a line, written a
  // block at a time (a line at a time to a terminal).
  void writePrefixes(const RangeSet& set) {
    set.forEachPrefix([this](const Prefix& prefix) {
      std::string& text = out_.text();
      appendPrefix(text, prefix);
      text += '\n';
      valueDone();
    });
  }

  // Calls `each(value, lineNumber)` for every line of standard input, until
  // the input ends or fails, or output fails. A line too long to be a value
  // is refused here, and `tooLong(lineNumber)` writes what stands for it.
  template <typename Each, typename TooLong>
  void forEachInputLine(Each each, TooLong tooLong) {
    LineReader reader(io_.in);
    for (std::size_t number = 1; !outputFailed(); ++number) {
      switch (reader.next()) {
        case LineReader::Next::kLine:
          each(trimmed(reader.line()), number);
          break;
        case LineReader::Next::kTooLong:
          refuseTooLong(number);
          tooLong(number);
          break;
        case LineReader::Next::kEnd:
          return;
        case LineReader::Next::kFailed:
          readFailed_ = true;
          readErrno_ = reader.error();
          return;
      }
      valueDone();
    }
  }

  template <typename Each>
  void forEachInputLine(Each each) {
    forEachInputLine(each, [](std::size_t /*line*/) {});
  }

  // After each value: what is due goes out.
  void valueDone() {
    if (out_.due()) {
      writeBoth();
    } else if (err_.due()) {
      err_.write();
    }
  }

  [[nodiscard]] bool outputFailed() const { return out_.failed(); }

  // The exit status, after the last of the output has gone out.
  int finish() {
    writeBoth();
    if (out_.failed()) {
      return reportWriteFailure(io_.err, out_.error(), out_.readerGone());
    }
    if (readFailed_) {
      return reportStreamFailure(io_.err, kReadFailure, readErrno_);
    }
    return anyRefused_ ? kRefused : kConverted;
  }

 private:
  // Results first: the diagnostics of results that could not be written
  // are dropped with them.
  void writeBoth() {
    if (out_.write()) {
      err_.write();
    } else {
      err_.discard();
    }
  }

  void refuse(std::string_view value, std::size_t line, const Refusal& refusal) {
    std::string& text = startDiagnostic(line);
    appendShown(text, value);
    text += ": ";
    appendReason(text, refusal);
    text += '\n';
  }

  void refuseTooLong(std::size_t line) { startDiagnostic(line) += kLineTooLong; }

  // "ipconv: line 3: ", or "ipconv: " for an argument.
  std::string& startDiagnostic(std::size_t line) {
    anyRefused_ = true;
    std::string& text = err_.text();
    text += "ipconv: ";
    if (line > 0) {
      char number[24];
      auto* const end = std::to_chars(std::begin(number), std::end(number), line).ptr;
      text += "line ";
      text.append(std::begin(number), end);
      text += ": ";
    }
    return text;
  }

  const CommandLineStreams& io_;
  OutputBuffer out_;
  OutputBuffer err_;
  bool anyRefused_ = false;
  bool readFailed_ = false;
  int readErrno_ = 0;
  std::size_t blocksShown_ = 0;
};

// Calls `each(run, value, lineNumber)` for the values after the command:
// the arguments (line number 0), or else (and for a lone "-") the lines of
// standard input. `tooLong(run, lineNumber)` writes what stands for an input
// line too long to be a value, which the run has refused.
template <typename Each, typename TooLong>
void visitValues(Run& run, const std::vector<std::string>& values, Each each, TooLong tooLong) {
  if (values.empty() || (values.size() == 1 && values[0] == "-")) {
    run.forEachInputLine([&](std::string_view value, std::size_t line) { each(run, value, line); },
                         [&](std::size_t line) { tooLong(run, line); });
  } else {
    for (std::size_t i = 0; i < values.size() && !run.outputFailed(); ++i) {
      each(run, trimmed(values[i]), 0);
      run.valueDone();
    }
  }
}

template <typename Each, typename TooLong>
int forEachValue(const std::vector<std::string>& values, const CommandLineStreams& streams,
                 Each each, TooLong tooLong) {
  Run run(streams);
  visitValues(run, values, each, tooLong);
  return run.finish();
}

// Every address, prefix and range given, as the fewest prefixes that cover
// exactly their union. What is held grows with the number of values, never
// with the number of addresses they stand for.
int aggregate(const std::vector<std::string>& values, const CommandLineStreams& streams) {
  Run run(streams);
  RangeSet set;
  visitValues(
      run, values,
      [&set](Run& each, std::string_view value, std::size_t line) {
        each.collect(set, value, line);
      },
      [](Run& /*each*/, std::size_t /*line*/) {});
  set.merge();
  run.writePrefixes(set);
  return run.finish();
}

}  // namespace

int runCommandLine(const std::vector<std::string>& allArgs, const CommandLineStreams& streams) {
  // "--" ends the options, as everywhere: what follows is the command.
  const bool optionsEnded = allArgs.front() == "--";
  const std::vector<std::string> args(allArgs.begin() + (optionsEnded ? 1 : 0), allArgs.end());
  if (args.empty()) {
    return usageError(streams.err, "missing conversion");
  }
  const std::string& first = args.front();
  std::vector<std::string> values(args.begin() + 1, args.end());
  if (!optionsEnded && (first == "-h" || first == "--help")) {
    std::ostringstream help;
    printHelp(help);
    Run run(streams);
    run.write(help.str());
    return run.finish();
  }
  if (!optionsEnded && (first == "-V" || first == "--version")) {
    Run run(streams);
    run.write("ipconv " IPCONV_VERSION "\n");
    return run.finish();
  }
  if (first == "show") {
    const bool json = !values.empty() && values.front() == "--json";
    if (json) {
      values.erase(values.begin());
    }
    return forEachValue(
        values, streams,
        [json](Run& run, std::string_view address, std::size_t line) {
          run.show(address, line, json);
        },
        [json](Run& run, std::size_t /*line*/) {
          if (json) {
            run.write(kLineTooLongJson);
          }
        });
  }
  if (first == "aggregate") {
    return aggregate(values, streams);
  }
  if (const Conversion* conversion = findConversion(first)) {
    return forEachValue(
        values, streams,
        [conversion](Run& run, std::string_view value, std::size_t line) {
          run.convert(*conversion, value, line);
        },
        [](Run& run, std::size_t /*line*/) { run.write("\n"); });
  }
  if (!optionsEnded && first.size() > 1 && first[0] == '-') {
    return usageError(streams.err, "unrecognized option " + shown(first));
  }
  return usageError(streams.err, "unknown conversion " + shown(first));
}

}  // namespace ipconv
