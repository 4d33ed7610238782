#include "command_line.h"

#include <cerrno>
#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "convert/address_forms.h"
#include "convert/conversions.h"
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
         "  or:  ipconv show [ADDRESS...]\n"
         "  or:  ipconv --help | --version\n"
         "Convert IP address texts, exactly as the menu's entries do.\n"
         "\n"
         "With VALUEs, convert each one and print one line per value. With no VALUE,\n"
         "or with -, convert each line of standard input to one line of output;\n"
         "blanks around a value and a CR before the newline are ignored, and a blank\n"
         "line gives a blank line. A refused value gives an empty output line and a\n"
         "message on standard error. Every argument after CONVERSION is a value, even\n"
         "one that begins with '-'.\n"
         "\n"
         "CONVERSION is a name or a menu number:\n";
  for (const Conversion& conversion : kConversions) {
    const std::string_view title = conversion.menuLine.substr(conversion.menuLine.find(' ') + 1);
    std::string number = std::to_string(conversion.number);
    number.insert(0, 4 - number.size(), ' ');
    std::string name(conversion.command);
    name.resize(18, ' ');
    out << number << "  " << name << title << '\n';
  }
  out << "\n"
         "show prints every form of each IPv4 or IPv6 ADDRESS (of each line of\n"
         "standard input when none is given): for IPv4 its mapped and 6to4 IPv6, decimal\n"
         "and binary texts; for IPv6 its full and short (RFC 5952) texts, decimal and\n"
         "binary texts, and the IPv4 address that a mapped or 6to4 text carries.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "  -V, --version  output version information and exit\n"
         "\n"
         "Exit status: 0 when every value was converted, 1 when a value was refused or\n"
         "input could not be read or output written, 2 for a usage error.\n"
         "\n"
         "Examples:\n"
         "  ipconv ipv4-to-decimal 192.168.1.1      prints 3232235777\n"
         "  ipconv 7 < addresses | paste addresses -\n";
}

int usageError(std::ostream& err, const std::string& problem) {
  err << "ipconv: " << problem << "\nTry 'ipconv --help'." << std::endl;
  return kUsageError;
}

// Appends a value as a diagnostic shows it: quoted, with control and other
// non-printable bytes as \xHH, so that no input can drive the terminal.
void appendShown(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\'';
  for (const char c : value) {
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
}

std::string shown(std::string_view value) {
  std::string out;
  appendShown(out, value);
  return out;
}

// Blanks around a value, and the CR of a CR LF line end, are not part of it.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The state of one run: its streams, and whether any value was refused.
class Run {
 public:
  explicit Run(const CommandLineStreams& streams) : io_(streams) {}

  // One value of a conversion: its result line, or an empty line and a
  // diagnostic. `line` is the value's input line number, 0 for an argument.
  void convert(const Conversion& conversion, std::string_view value, std::size_t line) {
    if (value.empty()) {
      endLine();
      return;
    }
    const Result<std::string> result = conversion.convert(value);
    if (result) {
      io_.out << result.value();
    } else {
      refuse(value, line, result.refusal());
    }
    endLine();
  }

  // Every form of one address, as a block of aligned lines, a blank line
  // before every block but the first.
  void show(std::string_view address, std::size_t line) {
    if (address.empty()) {
      return;
    }
    const auto forms = addressForms(address);
    if (!forms) {
      refuse(address, line, forms.refusal());
      return;
    }
    if (blocksShown_++ > 0) {
      endLine();
    }
    // One column for every block, wide enough for the longest label.
    constexpr std::size_t kColumn = sizeof "IPv4-mapped IPv6:  " - 1;
    for (const AddressForm& form : forms.value()) {
      io_.out << form.label << ':' << std::string(kColumn - 1 - form.label.size(), ' ')
              << form.text;
      endLine();
    }
  }

  // Calls `each(value, lineNumber)` for every line of standard input, until
  // the input ends or fails, or output fails.
  template <typename Each>
  void forEachInputLine(Each each) {
    std::string text;
    std::size_t number = 0;
    errno = 0;
    while (std::getline(io_.in, text)) {
      each(trimmed(text), ++number);
      if (!io_.out) {
        return;
      }
    }
    if (io_.in.bad()) {
      readFailed_ = true;
      readErrno_ = errno;
    }
  }

  [[nodiscard]] bool outputFailed() const { return !io_.out; }

  // The exit status, after the last of the output has gone out.
  int finish() {
    io_.err.flush();
    io_.out.flush();
    if (!io_.out) {
      return reportStreamFailure(io_.err, kWriteFailure, errno);
    }
    if (readFailed_) {
      return reportStreamFailure(io_.err, kReadFailure, readErrno_);
    }
    return anyRefused_ ? kRefused : kConverted;
  }

 private:
  // One diagnostic, handed over whole: standard error may be unbuffered.
  // A list of refused values costs little more than a list of accepted
  // ones, so the text is built in a buffer that is kept from line to line.
  void refuse(std::string_view value, std::size_t line, const Refusal& refusal) {
    anyRefused_ = true;
    diagnostic_ = "ipconv: ";
    if (line > 0) {
      char number[24];
      auto* const end = std::to_chars(std::begin(number), std::end(number), line).ptr;
      diagnostic_ += "line ";
      diagnostic_.append(std::begin(number), end);
      diagnostic_ += ": ";
    }
    appendShown(diagnostic_, value);
    diagnostic_ += ": ";
    diagnostic_ += refusal.message;
    diagnostic_ += '\n';
    io_.err.write(diagnostic_.data(), static_cast<std::streamsize>(diagnostic_.size()));
  }

  void endLine() {
    if (io_.outIsTerminal) {
      io_.out << std::endl;
    } else {
      io_.out << '\n';
    }
  }

  const CommandLineStreams& io_;
  bool anyRefused_ = false;
  bool readFailed_ = false;
  int readErrno_ = 0;
  std::size_t blocksShown_ = 0;
  std::string diagnostic_;
};

// The values after the command: the arguments, or else (and for a lone
// "-") the lines of standard input.
template <typename Each>
int forEachValue(const std::vector<std::string>& args, const CommandLineStreams& streams,
                 Each each) {
  Run run(streams);
  if (args.size() == 1 || (args.size() == 2 && args[1] == "-")) {
    run.forEachInputLine([&](std::string_view value, std::size_t line) { each(run, value, line); });
  } else {
    for (std::size_t i = 1; i < args.size() && !run.outputFailed(); ++i) {
      each(run, trimmed(args[i]), 0);
    }
  }
  return run.finish();
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, const CommandLineStreams& streams) {
  const std::string& first = args.front();
  if (first == "-h" || first == "--help") {
    printHelp(streams.out);
    return Run(streams).finish();
  }
  if (first == "-V" || first == "--version") {
    streams.out << "ipconv " IPCONV_VERSION "\n";
    return Run(streams).finish();
  }
  if (first == "show") {
    return forEachValue(args, streams, [](Run& run, std::string_view address, std::size_t line) {
      run.show(address, line);
    });
  }
  if (const Conversion* conversion = findConversion(first)) {
    return forEachValue(args, streams,
                        [conversion](Run& run, std::string_view value, std::size_t line) {
                          run.convert(*conversion, value, line);
                        });
  }
  if (first.size() > 1 && first[0] == '-') {
    return usageError(streams.err, "unrecognized option " + shown(first));
  }
  return usageError(streams.err, "unknown conversion " + shown(first));
}

}  // namespace ipconv
