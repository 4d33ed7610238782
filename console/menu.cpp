#include "menu.h"

#include <cerrno>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversions.h"
#include "stream_failure.h"
#include "version.h"

namespace ipconv {
namespace {

constexpr std::string_view kRuleLine = "----------------------------------------------------";

const std::string& choiceRange() {
  static const std::string range = "(1-" + std::to_string(kExitNumber) + ")";
  return range;
}

// The menu block, one line each, from the first rule line to the last.
std::vector<std::string> menuLines() {
  std::vector<std::string> lines = {std::string(kRuleLine),
                                    "ipconv " IPCONV_VERSION " - IP address converter",
                                    std::string(kRuleLine), "Choose conversion type:"};
  for (const Conversion& conversion : kConversions) {
    lines.emplace_back(conversion.menuLine);
  }
  lines.push_back(std::to_string(kExitNumber) + ". Exit");
  lines.emplace_back(kRuleLine);
  for (std::string& line : lines) {
    line += '\n';
  }
  return lines;
}

// Each menu line is flushed on its own, as every line is. It is handed
// over with its end-of-line in one piece: the menu is most of what the
// program writes, and `<< std::endl` would cost a third call per line.
void printMenu(std::ostream& out) {
  static const std::vector<std::string> lines = menuLines();
  for (const std::string& line : lines) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
  }
}

// Forgets any read error and discards the rest of the current line.
void clearInputBuffer(std::istream& in) {
  in.clear();
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

enum class Pass { kGoOn, kEndOfInput };

// One entry's dialogue: prompt, one token, then the result or error line.
Pass runConversion(const Conversion& conversion, std::istream& in, std::ostream& out) {
  out << conversion.prompt;
  std::string token;
  in >> token;
  // Nothing left to read at the prompt: stop as at the choice prompt
  // rather than convert a value that was never typed.
  if (token.empty() && in.eof()) {
    out << std::endl;
    return Pass::kEndOfInput;
  }
  const Result<std::string> result = conversion.convert(token);
  if (result) {
    out << conversion.label << result.value() << std::endl;
  } else if (result.refusal().kind == RefusalKind::kOutOfRange) {
    out << conversion.outOfRangeLine << std::endl;
  } else {
    out << "Error: " << result.refusal().message << std::endl;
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
      pass = runConversion(kConversions[static_cast<std::size_t>(choice - 1)], in, out);
      if (in.bad()) {
        return reportStreamFailure(err, kReadFailure, errno);
      }
    }
    if (!out) {
      return reportStreamFailure(err, kWriteFailure, errno);
    }
    if (pass == Pass::kEndOfInput) {
      return 0;
    }
    clearInputBuffer(in);
  }
}

}  // namespace ipconv
