/*
 * Supplies the expected side of the dialogue tests: the menu text and the parser that turns a case
 * text into input and output bytes. The parser first sorts raw lines into sections, then resolves
 * the markers "@noeol" and "@menu", and unescapes the other lines last. Malformed escapes throw
 * std::runtime_error, so a mistyped case stops the test instead of comparing wrong bytes.
 */
#include "dialogue_support.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ipconv::test {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  throw std::runtime_error("bad \\x escape in dialogue case");
}

std::string unescape(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash that ends the line has no code after it and is kept as it stands.
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char code = line[++i];
    switch (code) {
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'v':
        out += '\v';
        break;
      case 'f':
        out += '\f';
        break;
      case '0':
        out += '\0';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x':
        // Here i is at the 'x', and both digits must exist. "\x41" has size 4, so 1 + 2 passes and
        // yields 4 * 16 + 1 = 65, 'A'; "\x4" has size 3 and throws.
        if (i + 2 >= line.size()) {
          throw std::runtime_error("short \\x escape in dialogue case");
        }
        out += static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2]));
        i += 2;
        break;
      default:
        throw std::runtime_error("unknown escape in dialogue case: " + line);
    }
  }
  return out;
}

}  // namespace

std::string menuAndPrompt() {
  const std::string rule(52, '-');
  std::string menu = rule + "\nipconv " IPCONV_VERSION " - IP address converter\n" + rule +
                     "\nChoose conversion type:\n";
  for (const char* line :
       {"1. IPv4 to IPv6", "2. IPv6 to IPv4", "3. IPv4 to 6to4 IPv6", "4. 6to4 IPv6 to IPv4",
        "5. IPv4 to Decimal", "6. Decimal to IPv4", "7. IPv6 to Decimal", "8. Decimal to IPv6",
        "9. IPv4 to Binary", "10. Binary to IPv4", "11. IPv6 to Binary", "12. Binary to IPv6",
        "13. Exit"}) {
    menu += std::string(line) + "\n";
  }
  // No newline after the prompt: whatever the program prints next belongs on the same line.
  return menu + rule + "\nEnter your choice (1-13): ";
}

DialogueCase parseDialogueCase(const std::string& text) {
  std::vector<std::string> input;
  std::vector<std::string> output;
  // Null until the first header, which is how the notes above it are skipped.
  std::vector<std::string>* section = nullptr;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "== input") {
      section = &input;
    } else if (line == "== output") {
      section = &output;
    } else if (section != nullptr) {
      section->push_back(line);
    }
  }
  DialogueCase result;
  const bool noFinalNewline = !input.empty() && input.back() == "@noeol";
  if (noFinalNewline) {
    input.pop_back();
  }
  for (const std::string& line : input) {
    result.input += unescape(line) + "\n";
  }
  // With "@noeol" as the sole input line nothing is left, and pop_back on an empty string is
  // undefined.
  if (noFinalNewline && !result.input.empty()) {
    result.input.pop_back();
  }
  for (const std::string& line : output) {
    // The marker is compared before unescaping, so "\x40menu" stands for the literal text "@menu".
    result.output += line == "@menu" ? menuAndPrompt() : unescape(line) + "\n";
  }
  return result;
}

}  // namespace ipconv::test
