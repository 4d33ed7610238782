#include "support/dialogue_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "support/expected_text.h"

namespace ipconv::test {
namespace {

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

// What may stand after one entry's label, and the entry's error lines
// besides its out-of-range line (expected_text.h).
struct EntryRule {
  bool (*form)(std::string_view);
  std::array<std::string_view, 2> errorLines;
};

constexpr std::string_view kBadIpv4 = "Error: Invalid IPv4 address";
constexpr std::string_view kBadIpv6 = "Error: Invalid IPv6 address";
constexpr std::string_view kNotBinary = "Error: bitset::_M_copy_from_ptr";

// Entries 1 to 12, in menu order.
constexpr std::array<EntryRule, 12> kRules = {{
    {isMappedText, {kBadIpv4}},
    {isDottedQuad, {"Error: Invalid IPv4-mapped IPv6 address"}},
    {isSixToFourText, {kBadIpv4}},
    {isDottedQuad, {"Error: Invalid 6to4 IPv6 address"}},
    {isDecimal32, {kBadIpv4}},
    {isDottedQuad, {"Error: stoul"}},
    {isDecimal128, {kBadIpv6}},
    {isFullIpv6Text,
     {"Error: Unexpected character encountered in input.",
      "Error: Unexpected content found while parsing character string."}},
    {isBits32, {kBadIpv4}},
    {isDottedQuad, {"Error: Binary string must be 32 bits long", kNotBinary}},
    {isBits128, {kBadIpv6}},
    {isFullIpv6Text, {"Error: Binary string must be 128 bits long", kNotBinary}},
}};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isAnswerOf(std::size_t entry, std::string_view line) {
  const ExpectedEntry& words = kExpectedEntries.at(entry);
  const EntryRule& rule = kRules.at(entry);
  const auto isErrorLine = [line](std::string_view error) {
    return !error.empty() && line == error;
  };
  return (startsWith(line, words.label) && rule.form(line.substr(words.label.size()))) ||
         std::any_of(rule.errorLines.begin(), rule.errorLines.end(), isErrorLine) ||
         isErrorLine(words.outOfRangeLine);
}

// Several entries share a prompt (1, 3, 5 and 9 ask for an IPv4 address),
// so a line answers a prompt when it answers any entry that asks with it;
// a label still has to come with its own entry's result form.
bool isAnswerTo(std::string_view prompt, std::string_view line) {
  for (std::size_t entry = 0; entry < kExpectedEntries.size(); ++entry) {
    if (kExpectedEntries.at(entry).prompt == prompt && isAnswerOf(entry, line)) {
      return true;
    }
  }
  return false;
}

}  // namespace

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
    if (startsWith(output, kInvalidChoiceLine)) {
      output.remove_prefix(kInvalidChoiceLine.size());
      continue;
    }
    const auto* const asked = std::find_if(
        kExpectedEntries.begin(), kExpectedEntries.end(),
        [output](const ExpectedEntry& entry) { return startsWith(output, entry.prompt); });
    if (asked == kExpectedEntries.end()) {
      return "expected an entry's prompt or the invalid-choice line" + where();
    }
    const std::string_view prompt = asked->prompt;
    output.remove_prefix(prompt.size());
    // A bare newline after the prompt and nothing more: the input ended
    // before the token.
    if (output == "\n") {
      return {};
    }
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) {
      return "the answer to \"" + std::string(prompt) + "\" has no end of line" + where();
    }
    if (!isAnswerTo(prompt, output.substr(0, end))) {
      return "not an answer to \"" + std::string(prompt) + "\": \"" +
             std::string(output.substr(0, end)) + "\"" + where();
    }
    output.remove_prefix(end + 1);
  }
}

}  // namespace ipconv::test
