#include "dialogue_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ipconv::fuzz {
namespace {

constexpr std::string_view kRule = "----------------------------------------------------";
constexpr std::string_view kChoicePrompt = "Enter your choice (1-13): ";
constexpr std::string_view kInvalidChoice =
    "Invalid choice. Please select a valid option (1-13).\n";

// ------------------------------------------------------------ result forms

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

bool allOf(std::string_view text, bool (*accept)(char)) {
  return std::all_of(text.begin(), text.end(), accept);
}

bool isBit(char c) { return c == '0' || c == '1'; }

// Decimal digits without a leading zero, at most `limit` in value; the
// limit is given as its digits so that 128-bit bounds need no big number.
bool isDecimalUpTo(std::string_view text, std::string_view limit) {
  if (text.empty() || !allOf(text, isDigit) || (text.size() > 1 && text[0] == '0')) {
    return false;
  }
  return text.size() < limit.size() || (text.size() == limit.size() && text <= limit);
}

bool isDecimal32(std::string_view text) { return isDecimalUpTo(text, "4294967295"); }

bool isDecimal128(std::string_view text) {
  return isDecimalUpTo(text, "340282366920938463463374607431768211455");
}

bool isBits32(std::string_view text) { return text.size() == 32 && allOf(text, isBit); }
bool isBits128(std::string_view text) { return text.size() == 128 && allOf(text, isBit); }

bool isGroup4(std::string_view text) { return text.size() == 4 && allOf(text, isLowerHex); }

// Four numbers 0 to 255, no sign, no leading zeros, joined by dots.
bool isDottedQuad(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    const std::string_view number = part < 3 ? text.substr(0, dot) : text;
    if ((part < 3) == (dot == std::string_view::npos) || !isDecimalUpTo(number, "255")) {
      return false;
    }
    text.remove_prefix(part < 3 ? dot + 1 : text.size());
  }
  return true;
}

// "::ffff:" and two four-digit groups.
bool isMappedText(std::string_view text) {
  return text.size() == 16 && text.substr(0, 7) == "::ffff:" && isGroup4(text.substr(7, 4)) &&
         text[11] == ':' && isGroup4(text.substr(12));
}

bool isSixToFourText(std::string_view text) {
  return text.size() == 24 && text.substr(0, 5) == "2002:" && isGroup4(text.substr(5, 4)) &&
         text[9] == ':' && isGroup4(text.substr(10, 4)) && text.substr(14) == ":0:0:0:0:0";
}

// Eight four-digit groups joined by ':', 39 characters.
bool isFullIpv6Text(std::string_view text) {
  if (text.size() != 39) {
    return false;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    if (!isGroup4(text.substr(5 * i, 4)) || (i < 7 && text[5 * i + 4] != ':')) {
      return false;
    }
  }
  return true;
}

// ------------------------------------------------------------- the entries

struct ResultLine {
  std::string_view label;
  bool (*form)(std::string_view);
};

// What may follow one prompt. Several entries share a prompt (1, 3, 5 and
// 9 ask for an IPv4 address), so each prompt allows the union of their
// lines; a label still has to come with its own entry's result form.
struct PromptRule {
  std::string_view prompt;
  std::array<ResultLine, 4> results;
  std::array<std::string_view, 5> errorLines;
};

const std::array<PromptRule, 6> kPrompts = {{
    {"Enter IPv4 address: ",
     {{{"Converted to IPv6: ", isMappedText},
       {"Converted to 6to4 IPv6: ", isSixToFourText},
       {"Converted to Decimal: ", isDecimal32},
       {"Converted to Binary: ", isBits32}}},
     {"Error: Invalid IPv4 address"}},
    {"Enter IPv6 address: ",
     {{{"Converted back to IPv4: ", isDottedQuad},
       {"Converted to Decimal: ", isDecimal128},
       {"Converted to Binary: ", isBits128}}},
     {"Error: Invalid IPv4-mapped IPv6 address", "Error: Invalid IPv6 address"}},
    {"Enter 6to4 IPv6 address: ",
     {{{"Converted back to IPv4: ", isDottedQuad}}},
     {"Error: Invalid 6to4 IPv6 address"}},
    {"Enter Decimal value: ",
     {{{"Converted to IPv4: ", isDottedQuad}, {"Converted to IPv6: ", isFullIpv6Text}}},
     {"Error: stoul", "Error: Decimal value must be between 0 and 4294967295",
      "Error: Unexpected character encountered in input.",
      "Error: Unexpected content found while parsing character string.",
      "Error: Decimal value is out of range for IPv6 conversion"}},
    {"Enter Binary string (32 bits): ",
     {{{"Converted to IPv4: ", isDottedQuad}}},
     {"Error: Binary string must be 32 bits long", "Error: bitset::_M_copy_from_ptr"}},
    {"Enter Binary string (128 bits): ",
     {{{"Converted to IPv6: ", isFullIpv6Text}}},
     {"Error: Binary string must be 128 bits long", "Error: bitset::_M_copy_from_ptr"}},
}};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isAnswerTo(const PromptRule& rule, std::string_view line) {
  const auto isErrorLine = [line](std::string_view error) {
    return !error.empty() && line == error;
  };
  const auto isResultLine = [line](const ResultLine& result) {
    return result.form != nullptr && startsWith(line, result.label) &&
           result.form(line.substr(result.label.size()));
  };
  return std::any_of(rule.errorLines.begin(), rule.errorLines.end(), isErrorLine) ||
         std::any_of(rule.results.begin(), rule.results.end(), isResultLine);
}

}  // namespace

std::string menuAndPrompt() {
  std::string menu;
  const auto line = [&menu](std::string_view text) {
    menu += text;
    menu += '\n';
  };
  line(kRule);
  line("ipconv " IPCONV_VERSION " - IP address converter");
  line(kRule);
  line("Choose conversion type:");
  for (const std::string_view entry :
       {"1. IPv4 to IPv6", "2. IPv6 to IPv4", "3. IPv4 to 6to4 IPv6", "4. 6to4 IPv6 to IPv4",
        "5. IPv4 to Decimal", "6. Decimal to IPv4", "7. IPv6 to Decimal", "8. Decimal to IPv6",
        "9. IPv4 to Binary", "10. Binary to IPv4", "11. IPv6 to Binary", "12. Binary to IPv6",
        "13. Exit"}) {
    line(entry);
  }
  line(kRule);
  menu += kChoicePrompt;
  return menu;
}

std::string checkDialogue(std::string_view output, std::size_t maxPasses) {
  const std::string menu = menuAndPrompt();
  const std::size_t total = output.size();
  const auto where = [&] { return " at offset " + std::to_string(total - output.size()); };
  for (std::size_t pass = 1;; ++pass) {
    if (pass > maxPasses) {
      return "more passes than the input allows" + where();
    }
    if (!startsWith(output, menu)) {
      return "expected the menu and the choice prompt" + where();
    }
    output.remove_prefix(menu.size());
    // Nothing after the prompt: choice 13. A bare newline: end of input.
    if (output.empty() || output == "\n") {
      return {};
    }
    if (startsWith(output, kInvalidChoice)) {
      output.remove_prefix(kInvalidChoice.size());
      continue;
    }
    const PromptRule* rule = nullptr;
    for (const PromptRule& candidate : kPrompts) {
      if (startsWith(output, candidate.prompt)) {
        rule = &candidate;
      }
    }
    if (rule == nullptr) {
      return "expected an entry's prompt or the invalid-choice line" + where();
    }
    output.remove_prefix(rule->prompt.size());
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) {
      return "the answer to \"" + std::string(rule->prompt) + "\" has no end of line" + where();
    }
    if (!isAnswerTo(*rule, output.substr(0, end))) {
      return "not an answer to \"" + std::string(rule->prompt) + "\": \"" +
             std::string(output.substr(0, end)) + "\"" + where();
    }
    output.remove_prefix(end + 1);
  }
}

}  // namespace ipconv::fuzz
