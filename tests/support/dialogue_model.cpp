#include "dialogue_model.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "convert/address_convert.h"
#include "dialogue_check.h"

namespace ipconv::fuzz {
namespace {

struct Entry {
  const char* prompt;
  const char* label;
  std::function<std::string(const std::string&)> convert;
  const char* outOfRangeLine;  // nullptr: the entry reads no number
};

const std::array<Entry, 12>& entries() {
  static const std::array<Entry, 12> table = {{
      {"Enter IPv4 address: ", "Converted to IPv6: ", ipv4ToIpv6, nullptr},
      {"Enter IPv6 address: ", "Converted back to IPv4: ", ipv6ToIpv4, nullptr},
      {"Enter IPv4 address: ", "Converted to 6to4 IPv6: ", ipv4To6to4, nullptr},
      {"Enter 6to4 IPv6 address: ", "Converted back to IPv4: ", ipv6ToIpv4From6to4, nullptr},
      {"Enter IPv4 address: ", "Converted to Decimal: ",
       [](const std::string& t) { return std::to_string(ipv4ToDecimal(t)); }, nullptr},
      {"Enter Decimal value: ", "Converted to IPv4: ",
       [](const std::string& t) { return decimalToIpv4(readDecimalValue(t)); },
       "Error: Decimal value must be between 0 and 4294967295"},
      {"Enter IPv6 address: ", "Converted to Decimal: ",
       [](const std::string& t) { return ipv6ToDecimal(t).str(); }, nullptr},
      {"Enter Decimal value: ", "Converted to IPv6: ",
       [](const std::string& t) { return decimalToIpv6(readBigInteger(t)); },
       "Error: Decimal value is out of range for IPv6 conversion"},
      {"Enter IPv4 address: ", "Converted to Binary: ", ipv4ToBinary, nullptr},
      {"Enter Binary string (32 bits): ", "Converted to IPv4: ", binaryToIpv4, nullptr},
      {"Enter IPv6 address: ", "Converted to Binary: ", ipv6ToBinary, nullptr},
      {"Enter Binary string (128 bits): ", "Converted to IPv6: ", binaryToIpv6, nullptr},
  }};
  return table;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string answer(const Entry& entry, const std::string& token) {
  try {
    return entry.label + entry.convert(token) + "\n";
  } catch (const std::invalid_argument& failure) {
    return std::string("Error: ") + failure.what() + "\n";
  } catch (const std::out_of_range&) {
    return std::string(entry.outOfRangeLine) + "\n";
  }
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
      out += "Invalid choice. Please select a valid option (1-13).\n";
    } else {
      const Entry& entry = entries().at(static_cast<std::size_t>(choice - 1));
      out += entry.prompt;
      out += answer(entry, reader.token());
    }
    reader.discardLine();
  }
}

}  // namespace ipconv::fuzz
