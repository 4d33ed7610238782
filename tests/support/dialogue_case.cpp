/*
 * Turns the text of a dialogue case into its arguments, input, expected output and errors, files
 * and exit status. The raw lines are first grouped by their "== " headers and the section names
 * checked; only then is each section decoded. Headers and the @ markers are matched before
 * unescaping, so an escaped spelling such as \x40menu yields the literal text.
 */
#include "support/dialogue_case.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/expected_text.h"

namespace ipconv::test {
namespace {

// The byte that the two hexadecimal digits of a \x escape spell.
char hexByte(std::string_view digits) {
  unsigned value = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
  // from_chars stops at the first character that is no hex digit, so "4g" parses as 4 and only the
  // stop position reveals the bad digit.
  if (digits.size() != 2 || error != std::errc() || stop != end) {
    throw std::runtime_error("bad \\x escape in dialogue case");
  }
  return static_cast<char>(value);
}

std::string unescape(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash that ends the line has nothing to escape and is kept as it is.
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
        // Near the end of the line substr gives fewer than two characters, which hexByte refuses.
        out += hexByte(std::string_view(line).substr(i + 1, 2));
        i += 2;
        break;
      default:
        throw std::runtime_error("unknown escape in dialogue case: " + line);
    }
  }
  return out;
}

}  // namespace

DialogueCase parseDialogueCase(const std::string& text) {
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string>* section = nullptr;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("== ", 0) == 0) {
      // A repeated header continues its earlier section. The pointer stays valid because a map
      // never moves its elements on insertion.
      section = &sections[line.substr(3)];
    } else if (section != nullptr) {
      // Blank lines count as content, even one just before the next header; lines ahead of the
      // first header are dropped.
      section->push_back(line);
    }
  }
  for (const auto& [name, content] : sections) {
    if (name != "args" && name != "input" && name != "output" && name != "errors" &&
        name != "status" && name.rfind("file ", 0) != 0) {
      throw std::runtime_error("unknown section in dialogue case: == " + name);
    }
  }
  DialogueCase result;
  for (const std::string& line : sections["args"]) {
    result.args.push_back(unescape(line));
  }
  std::vector<std::string>& input = sections["input"];
  // A last line of @noeol removes the final newline: "ab" then "@noeol" gives "ab" without a line
  // end.
  const bool noFinalNewline = !input.empty() && input.back() == "@noeol";
  if (noFinalNewline) {
    input.pop_back();
  }
  for (const std::string& line : input) {
    result.input += unescape(line) + "\n";
  }
  if (noFinalNewline && !result.input.empty()) {
    result.input.pop_back();
  }
  for (const std::string& line : sections["output"]) {
    result.output += line == "@menu" ? menuAndPrompt() : unescape(line) + "\n";
  }
  for (const std::string& line : sections["errors"]) {
    result.errors += unescape(line) + "\n";
  }
  for (const auto& [name, content] : sections) {
    if (name.rfind("file ", 0) == 0) {
      std::string bytes;
      for (const std::string& line : content) {
        bytes += unescape(line) + "\n";
      }
      result.files.emplace_back(name.substr(5), bytes);
    }
  }
  // An absent section reads as empty here, which means status 0.
  const std::vector<std::string>& status = sections["status"];
  if (status.size() > 1) {
    throw std::runtime_error("more than one line under == status");
  }
  result.status = status.empty() ? 0 : std::stoi(status.front());
  return result;
}

}  // namespace ipconv::test
