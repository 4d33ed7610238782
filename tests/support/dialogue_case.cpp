#include "support/dialogue_case.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/expected_text.h"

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

DialogueCase parseDialogueCase(const std::string& text) {
  std::vector<std::string> input;
  std::vector<std::string> output;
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
  if (noFinalNewline && !result.input.empty()) {
    result.input.pop_back();
  }
  for (const std::string& line : output) {
    result.output += line == "@menu" ? menuAndPrompt() : unescape(line) + "\n";
  }
  return result;
}

}  // namespace ipconv::test
