#include "support/dialogue_model.h"
#include "address/address.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "address/network.h"
#include "address/result.h"
#include "support/expected_text.h"
#include "support/menu_conversions.h"
#include "support/outcome.h"

namespace ipconv::test {
namespace {

using Convert = Result<std::string> (*)(std::string_view);

// The library's conversion behind each entry, 1 to 12.
const std::array<Convert, 12> kConverts = {
    ipv4ToIpv6,
    ipv6ToIpv4,
    ipv4To6to4,
    ipv6ToIpv4From6to4,
    [](std::string_view token) {
      return andThen(ipv4ToDecimal(token),
                     [](std::uint32_t value) { return std::to_string(value); });
    },
    [](std::string_view token) { return andThen(readDecimalValue(token), decimalToIpv4); },
    [](std::string_view token) { return andThen(ipv6ToDecimal(token), decimalText); },
    [](std::string_view token) { return andThen(readBigInteger(token), decimalToIpv6); },
    ipv4ToBinary,
    binaryToIpv4,
    ipv6ToBinary,
    binaryToIpv6,
};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The line that answers `token` at the entry with index `entry`.
std::string answer(std::size_t entry, std::string_view token) {
  const ExpectedEntry& words = kExpectedEntries.at(entry);
  const Result<std::string> result = kConverts.at(entry)(token);
  if (result) {
    return std::string(words.label) + result.value() + "\n";
  }
  if (!isOutOfRange(result.refusal())) {
    return "Error: " + std::string(result.refusal().message) + "\n";
  }
  // An entry that reads no number has no line for a number out of range;
  // whatever the menu prints then, it is not this.
  return words.outOfRangeLine.empty() ? "(out of range at an entry without a range)\n"
                                      : std::string(words.outOfRangeLine) + "\n";
}

// The input not yet read, consumed from the front.
struct Reader {
  std::string_view rest;

  void skipSpace() {
    while (!rest.empty() && isSpace(rest.front())) {
      rest.remove_prefix(1);
    }
  }

  // Blanks, an optional sign, decimal digits. A number past the 32-bit
  // range is refused like any other outside 1 to 13, so it may saturate;
  // no digit gives 0, which is refused too.
  std::int64_t choice() {
    skipSpace();
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      negative = rest.front() == '-';
      rest.remove_prefix(1);
    }
    std::int64_t value = 0;
    while (!rest.empty() && isDigit(rest.front())) {
      value = std::min<std::int64_t>(value * 10 + (rest.front() - '0'), 1LL << 32);
      rest.remove_prefix(1);
    }
    return negative ? -value : value;
  }

  std::string token() {
    skipSpace();
    std::size_t length = 0;
    while (length < rest.size() && !isSpace(rest[length])) {
      ++length;
    }
    std::string text(rest.substr(0, length));
    rest.remove_prefix(length);
    return text;
  }

  // The rest of the line, newline included.
  void discardLine() {
    const std::size_t newline = rest.find('\n');
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
  }
};

}  // namespace

std::string expectedDialogue(std::string_view input) {
  std::string out;
  Reader reader{input};
  for (;;) {
    out += menuAndPrompt();
    const std::int64_t choice = reader.choice();
    // Meeting the end of input anywhere in the choice ends the session.
    if (reader.rest.empty()) {
      return out + "\n";
    }
    if (choice == 13) {
      return out;
    }
    if (choice < 1 || choice > 13) {
      out += kInvalidChoiceLine;
    } else {
      const auto entry = static_cast<std::size_t>(choice - 1);
      out += kExpectedEntries.at(entry).prompt;
      const std::string token = reader.token();
      // The input ended before any character of the token: the prompt
      // gets its end of line and the session ends, converting nothing.
      if (token.empty()) {
        return out + "\n";
      }
      out += answer(entry, token);
    }
    reader.discardLine();
  }
}

}  // namespace ipconv::test
