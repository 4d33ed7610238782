#include "menu.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <ios>
#include <istream>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversions.h"
#include "streams/stream_failure.h"
#include "version.h"

namespace ipconv {
namespace {

// The menu's last entry, after the conversions.
constexpr int kExitNumber = static_cast<int>(kMenuConversionCount) + 1;

constexpr std::string_view kRuleLine = "----------------------------------------------------";

// The menu's own words for each conversion, in menu order.
struct MenuWords {
  std::string_view line;    // "1. IPv4 to IPv6"
  std::string_view prompt;  // printed before the token is read
  std::string_view label;   // printed before the result
};

constexpr std::string_view kEnterIpv4 = "Enter IPv4 address: ";
constexpr std::string_view kEnterIpv6 = "Enter IPv6 address: ";
constexpr std::string_view kEnterDecimal = "Enter Decimal value: ";

// clang-format off
constexpr std::array<MenuWords, kMenuConversionCount> kMenuWords = {{
  {"1. IPv4 to IPv6", kEnterIpv4, "Converted to IPv6: "},
  {"2. IPv6 to IPv4", kEnterIpv6, "Converted back to IPv4: "},
  {"3. IPv4 to 6to4 IPv6", kEnterIpv4, "Converted to 6to4 IPv6: "},
  {"4. 6to4 IPv6 to IPv4", "Enter 6to4 IPv6 address: ", "Converted back to IPv4: "},
  {"5. IPv4 to Decimal", kEnterIpv4, "Converted to Decimal: "},
  {"6. Decimal to IPv4", kEnterDecimal, "Converted to IPv4: "},
  {"7. IPv6 to Decimal", kEnterIpv6, "Converted to Decimal: "},
  {"8. Decimal to IPv6", kEnterDecimal, "Converted to IPv6: "},
  {"9. IPv4 to Binary", kEnterIpv4, "Converted to Binary: "},
  {"10. Binary to IPv4", "Enter Binary string (32 bits): ", "Converted to IPv4: "},
  {"11. IPv6 to Binary", kEnterIpv6, "Converted to Binary: "},
  {"12. Binary to IPv6", "Enter Binary string (128 bits): ", "Converted to IPv6: "},
}};
// clang-format on

const std::string& choiceRange() {
  static const std::string range = "(1-" + std::to_string(kExitNumber) + ")";
  return range;
}

// The menu block, one line each, from the first rule line to the last.
std::vector<std::string> menuLines() {
  std::vector<std::string> lines = {std::string(kRuleLine),
                                    "ipconv " IPCONV_VERSION " - IP address converter",
                                    std::string(kRuleLine), "Choose conversion type:"};
  for (const MenuWords& words : kMenuWords) {
    lines.emplace_back(words.line);
  }
  lines.push_back(std::to_string(kExitNumber) + ". Exit");
  lines.emplace_back(kRuleLine);
  for (std::string& line : lines) {
    line += '\n';
  }
  return lines;
}

// Each menu line is flushed on its own, as every line is. It is handed
// over with its end-of-line in one piece, straight to the stream buffer:
// the menu is most of what the program writes, and the stream's own
// write and flush would check its state and ties again for every line.
// A failed write leaves the stream bad, as the stream's calls would.
void printMenu(std::ostream& out) {
  static const std::vector<std::string> lines = menuLines();
  std::streambuf* buffer = out.rdbuf();
  if (!out || buffer == nullptr) {
    out.setstate(std::ios_base::badbit);
    return;
  }
  for (const std::string& line : lines) {
    const auto size = static_cast<std::streamsize>(line.size());
    if (buffer->sputn(line.data(), size) != size || buffer->pubsync() != 0) {
      out.setstate(std::ios_base::badbit);
      return;
    }
  }
}

// Forgets any read error and discards the rest of the current line.
void clearInputBuffer(std::istream& in) {
  in.clear();
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

enum class Pass { kGoOn, kEndOfInput, kReadFailed };

// One entry's dialogue: prompt, one token, then the result or error line.
Pass runEntryDialogue(std::size_t index, std::istream& in, std::ostream& out) {
  const MenuWords& words = kMenuWords[index];
  out << words.prompt;
  std::string token;
  in >> token;
  // A read that failed may have cut the token short, or left it empty: it
  // is no value the user gave, so nothing is said about it.
  if (in.bad()) {
    return Pass::kReadFailed;
  }
  // Nothing left to read at the prompt: stop as at the choice prompt
  // rather than convert a value that was never typed.
  if (token.empty() && in.eof()) {
    out << std::endl;
    return Pass::kEndOfInput;
  }
  std::string result;
  if (const auto refusal = kConversions[index].menu(token, result)) {
    out << "Error: " << refusal->message << std::endl;
  } else {
    out << words.label << result << std::endl;
  }
  return Pass::kGoOn;
}

}  // namespace

int runMenu(std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string choicePrompt = "Enter your choice " + choiceRange() + ": ";
  const std::string invalidChoiceLine =
      "Invalid choice. Please select a valid option " + choiceRange() + ".";
  for (;;) {
    // A failed read or write leaves its reason in errno: the failing call
    // is the last that the streams make into the C library.
    errno = 0;
    printMenu(out);
    out << choicePrompt;
    int choice = 0;
    in >> choice;
    Pass pass = Pass::kGoOn;
    if (in.bad()) {
      return reportStreamFailure(err, kReadFailure, errno);
    }
    // Once input is exhausted every later read would fail too, so a choice
    // read that meets the end of input ends the program, whatever it read
    // on the way: a dialogue cut short never runs half a request.
    if (in.eof()) {
      out << std::endl;
      pass = Pass::kEndOfInput;
    } else if (in.fail() || choice < 1 || choice > kExitNumber) {
      out << invalidChoiceLine << std::endl;
    } else if (choice == kExitNumber) {
      pass = Pass::kEndOfInput;
    } else {
      pass = runEntryDialogue(static_cast<std::size_t>(choice - 1), in, out);
      if (pass == Pass::kReadFailed) {
        return reportStreamFailure(err, kReadFailure, errno);
      }
    }
    if (!out) {
      const int error = errno;
      return reportWriteFailure(err, error, lastWriteFoundNoReader(error));
    }
    if (pass == Pass::kEndOfInput) {
      return 0;
    }
    clearInputBuffer(in);
  }
}

}  // namespace ipconv
