// Any bytes, taken as one token, go to every pattern check, conversion and
// number reading. Beyond not crashing, each must keep its promises:
//   - a failure is invalid_argument or out_of_range with the message of
//     that conversion, never anything else;
//   - the pattern checks agree with their regular expressions
//     (pattern_reference.cpp), and they and the readings agree with small
//     independent readers written here, and with glibc's inet_pton where
//     both read the same form;
//   - every accepted address survives a round trip through each of its
//     pairs (decimal, binary, mapped, 6to4) and comes back canonical.
// A broken promise prints the input and aborts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<arpa/inet.h>)
#include <arpa/inet.h>
#define IPCONV_HAVE_INET_PTON 1
#endif

#include "convert/address_convert.h"
#include "pattern_reference.h"

namespace {

// ---------------------------------------------------------------- failing

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      out += c;
    } else {
      std::array<char, 5> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
      out += escaped.data();
    }
  }
  return out;
}

// The token under test, kept for the report of a failed property.
std::string gToken;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\ntoken: \"%s\"\n", what.c_str(),
               printable(gToken).c_str());
  std::abort();
}

void expect(bool holds, const std::string& what) {
  if (!holds) {
    fail(what);
  }
}

void expectEqual(const std::string& actual, const std::string& expected, const std::string& what) {
  if (actual != expected) {
    fail(what + ": got \"" + printable(actual) + "\", expected \"" + printable(expected) + "\"");
  }
}

// --------------------------------------------------------------- outcomes

enum class Kind { kValue, kInvalid, kOutOfRange };

template <typename T>
struct Outcome {
  Kind kind = Kind::kValue;
  T value{};
  std::string message;
};

// The texts that a failure may carry. The console shows the invalid ones
// after "Error: "; the out-of-range ones are replaced by a fixed line.
constexpr std::array<std::string_view, 10> kInvalidMessages = {
    "Invalid IPv4 address",
    "Invalid IPv4-mapped IPv6 address",
    "Invalid 6to4 IPv6 address",
    "Invalid IPv6 address",
    "stoul",
    "Binary string must be 32 bits long",
    "Binary string must be 128 bits long",
    "bitset::_M_copy_from_ptr",
    "Unexpected character encountered in input.",
    "Unexpected content found while parsing character string.",
};
constexpr std::array<std::string_view, 2> kRangeMessages = {
    "Decimal value must be between 0 and 4294967295",
    "Decimal value is out of range for IPv6 conversion",
};

template <std::size_t N>
bool isOneOf(std::string_view message, const std::array<std::string_view, N>& known) {
  return std::find(known.begin(), known.end(), message) != known.end();
}

// Runs `convert`; any exception other than the two failure kinds escapes
// and ends the run.
template <typename Convert>
auto attempt(Convert convert) -> Outcome<decltype(convert())> {
  Outcome<decltype(convert())> outcome;
  try {
    outcome.value = convert();
  } catch (const std::invalid_argument& failure) {
    outcome.kind = Kind::kInvalid;
    outcome.message = failure.what();
    expect(isOneOf(outcome.message, kInvalidMessages), "unknown message: " + outcome.message);
  } catch (const std::out_of_range& failure) {
    outcome.kind = Kind::kOutOfRange;
    outcome.message = failure.what();
    expect(isOneOf(outcome.message, kRangeMessages), "unknown range message: " + outcome.message);
  }
  return outcome;
}

template <typename T>
T valueOf(const Outcome<T>& outcome, const char* what) {
  if (outcome.kind != Kind::kValue) {
    fail(std::string(what) + " refused: " + outcome.message);
  }
  return outcome.value;
}

template <typename T>
void expectInvalid(const Outcome<T>& outcome, std::string_view message, const char* what) {
  expect(outcome.kind == Kind::kInvalid && outcome.message == message,
         std::string(what) + " should fail with \"" + std::string(message) + "\", got \"" +
             outcome.message + "\"");
}

// --------------------------------------------------- independent readers

__extension__ typedef unsigned __int128 U128;  // NOLINT(modernize-use-using): __extension__

constexpr U128 kAllOnes128 = ~U128{0};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(at + 1);
  }
}

// One to `maxDigits` hexadecimal digits (exactly `minDigits` or more).
std::optional<std::uint16_t> hexGroup(std::string_view digits, std::size_t minDigits = 1,
                                      std::size_t maxDigits = 4) {
  if (digits.size() < minDigits || digits.size() > maxDigits) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : digits) {
    if (hexValue(c) < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<unsigned>(hexValue(c));
  }
  return static_cast<std::uint16_t>(value);
}

// Four dot-separated numbers of one to three decimal digits, each at most
// 255; leading zeros are decimal.
std::optional<std::uint32_t> referenceIpv4(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, '.');
  if (parts.size() != 4) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const std::string_view part : parts) {
    if (part.empty() || part.size() > 3) {
      return std::nullopt;
    }
    unsigned number = 0;
    for (const char c : part) {
      if (!isDigit(c)) {
        return std::nullopt;
      }
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > 255) {
      return std::nullopt;
    }
    value = (value << 8U) | number;
  }
  return value;
}

std::string dotted(std::uint32_t value) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%u.%u.%u.%u", (value >> 24U) & 0xFFU,
                (value >> 16U) & 0xFFU, (value >> 8U) & 0xFFU, value & 0xFFU);
  return text.data();
}

std::string hex4(unsigned group) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%04x", group & 0xFFFFU);
  return text.data();
}

std::string bitsOf(U128 value, unsigned width) {
  std::string bits;
  for (unsigned bit = width; bit-- > 0;) {
    bits += ((value >> bit) & 1U) != 0 ? '1' : '0';
  }
  return bits;
}

std::string decimalOf(U128 value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

U128 valueOfGroups(const ipconv::Ipv6Groups& groups) {
  U128 value = 0;
  for (const std::uint16_t group : groups) {
    value = (value << 16U) | group;
  }
  return value;
}

ipconv::Ipv6Groups groupsOfValue(U128 value) {
  ipconv::Ipv6Groups groups{};
  for (std::size_t i = groups.size(); i-- > 0;) {
    groups.at(i) = static_cast<std::uint16_t>(value & 0xFFFFU);
    value >>= 16U;
  }
  return groups;
}

std::string fullText(const ipconv::Ipv6Groups& groups) {
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    text += (i == 0 ? "" : ":") + hex4(groups.at(i));
  }
  return text;
}

// An IPv6 text without a dotted quad, as the pattern admits it: groups,
// at most one "::", and a trailing ':' after "::1" style text allowed.
// Returns the eight groups, or nothing when the text has another shape
// (it is only consulted for texts the pattern accepted).
std::optional<ipconv::Ipv6Groups> referenceIpv6Groups(std::string_view text) {
  const auto readGroups = [](std::string_view part) -> std::optional<std::vector<std::uint16_t>> {
    std::vector<std::uint16_t> groups;
    if (part.empty()) {
      return groups;
    }
    for (const std::string_view piece : split(part, ':')) {
      const auto group = hexGroup(piece);
      if (!group) {
        return std::nullopt;
      }
      groups.push_back(*group);
    }
    return groups;
  };
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    auto all = readGroups(text);
    if (!all || all->size() != 8) {
      return std::nullopt;
    }
    head = *all;
  } else {
    std::string_view right = text.substr(gap + 2);
    if (!right.empty() && right.back() == ':') {
      right.remove_suffix(1);  // "::1:" is read as "::1"
    }
    auto left = readGroups(text.substr(0, gap));
    auto rest = readGroups(right);
    if (!left || !rest || left->size() + rest->size() > 7) {
      return std::nullopt;
    }
    head = *left;
    tail = *rest;
  }
  ipconv::Ipv6Groups groups{};
  for (std::size_t i = 0; i < head.size(); ++i) {
    groups.at(i) = head[i];
  }
  for (std::size_t i = 0; i < tail.size(); ++i) {
    groups.at(8 - tail.size() + i) = tail[i];
  }
  return groups;
}

#ifdef IPCONV_HAVE_INET_PTON
// inet_pton reads a C string, so a token holding a NUL is never compared.
std::optional<std::uint32_t> inetIpv4(const std::string& text) {
  in_addr address{};
  if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &address) != 1) {
    return std::nullopt;
  }
  return ntohl(address.s_addr);
}

std::optional<ipconv::Ipv6Groups> inetIpv6(const std::string& text) {
  std::array<unsigned char, 16> bytes{};
  if (text.find('\0') != std::string::npos ||
      inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) {
    return std::nullopt;
  }
  ipconv::Ipv6Groups groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups.at(i) = static_cast<std::uint16_t>((bytes.at(2 * i) << 8U) | bytes.at(2 * i + 1));
  }
  return groups;
}
#else
std::optional<std::uint32_t> inetIpv4(const std::string&) { return std::nullopt; }
std::optional<ipconv::Ipv6Groups> inetIpv6(const std::string&) { return std::nullopt; }
#endif

// ------------------------------------------------------------ properties

void checkIpv4Text(const std::string& text) {
  const std::optional<std::uint32_t> expected = referenceIpv4(text);
  expect(ipconv::isValidIpv4(text) == expected.has_value(), "isValidIpv4 disagrees");
  if (const auto inet = inetIpv4(text)) {
    // inet_pton refuses leading zeros; whatever it takes must be taken too.
    expect(expected == inet, "IPv4 reading disagrees with inet_pton");
  }

  const auto decimal = attempt([&] { return ipconv::ipv4ToDecimal(text); });
  const auto mapped = attempt([&] { return ipconv::ipv4ToIpv6(text); });
  const auto sixToFour = attempt([&] { return ipconv::ipv4To6to4(text); });
  const auto binary = attempt([&] { return ipconv::ipv4ToBinary(text); });
  if (!expected) {
    expectInvalid(decimal, "Invalid IPv4 address", "ipv4ToDecimal");
    expectInvalid(mapped, "Invalid IPv4 address", "ipv4ToIpv6");
    expectInvalid(sixToFour, "Invalid IPv4 address", "ipv4To6to4");
    expectInvalid(binary, "Invalid IPv4 address", "ipv4ToBinary");
    return;
  }

  const std::uint32_t value = *expected;
  const std::string canonical = dotted(value);
  const std::string high = hex4(value >> 16U);
  const std::string low = hex4(value);

  expect(valueOf(decimal, "ipv4ToDecimal") == value, "ipv4ToDecimal gives another value");
  expectEqual(ipconv::decimalToIpv4(decimal.value), canonical, "through decimal");
  expectEqual(std::to_string(ipconv::readDecimalValue(std::to_string(value))),
              std::to_string(value), "readDecimalValue of the printed value");

  expectEqual(valueOf(mapped, "ipv4ToIpv6"), "::ffff:" + high + ":" + low, "ipv4ToIpv6");
  expectEqual(ipconv::ipv6ToIpv4(mapped.value), canonical, "through the mapped text");

  expectEqual(valueOf(sixToFour, "ipv4To6to4"), "2002:" + high + ":" + low + ":0:0:0:0:0",
              "ipv4To6to4");
  expectEqual(ipconv::ipv6ToIpv4From6to4(sixToFour.value), canonical, "through the 6to4 text");

  expectEqual(valueOf(binary, "ipv4ToBinary"), bitsOf(value, 32), "ipv4ToBinary");
  expectEqual(ipconv::binaryToIpv4(binary.value), canonical, "through the binary text");

  // A dotted quad alone is also an IPv6 text; it is read as ::a.b.c.d.
  expect(ipconv::isValidIpv6(text), "isValidIpv6 refuses a dotted quad");
  expectEqual(fullText(ipconv::readIpv6Groups(text)), fullText(groupsOfValue(value)),
              "readIpv6Groups of a dotted quad");
}

// The three mapped forms, read by hand: the groups after the prefix.
std::optional<std::vector<std::uint16_t>> referenceMapped(std::string_view text) {
  const auto groupsAfter = [&](std::string_view prefix, std::size_t minCount, std::size_t maxCount,
                               std::size_t digits) -> std::optional<std::vector<std::uint16_t>> {
    if (text.substr(0, prefix.size()) != prefix) {
      return std::nullopt;
    }
    std::vector<std::uint16_t> groups;
    for (const std::string_view piece : split(text.substr(prefix.size()), ':')) {
      const auto group = hexGroup(piece, digits, 4);
      if (!group) {
        return std::nullopt;
      }
      groups.push_back(*group);
    }
    if (groups.size() < minCount || groups.size() > maxCount) {
      return std::nullopt;
    }
    return groups;
  };
  if (auto groups = groupsAfter("::ffff:", 2, 3, 1)) {
    return groups;
  }
  if (auto groups = groupsAfter("0000:0000:0000:0000:0000:ffff:", 2, 3, 1)) {
    return groups;
  }
  return groupsAfter("0:0:0:0:0:ffff:", 2, 2, 4);
}

void checkMappedText(const std::string& text) {
  const auto groups = referenceMapped(text);
  expect(ipconv::isValidIpv4MappedIpv6(text) == groups.has_value(),
         "isValidIpv4MappedIpv6 disagrees");
  const auto ipv4 = attempt([&] { return ipconv::ipv6ToIpv4(text); });
  // Three groups after the prefix hold no IPv4 address and are refused.
  if (!groups || groups->size() != 2) {
    expectInvalid(ipv4, "Invalid IPv4-mapped IPv6 address", "ipv6ToIpv4");
    return;
  }
  const std::uint32_t value = (std::uint32_t{groups->at(0)} << 16U) | groups->at(1);
  expectEqual(valueOf(ipv4, "ipv6ToIpv4"), dotted(value), "ipv6ToIpv4");
  expectEqual(ipconv::ipv4ToIpv6(ipv4.value), "::ffff:" + hex4(value >> 16U) + ":" + hex4(value),
              "back to the mapped text");
  if (const auto inet = inetIpv6(text)) {
    expect(valueOfGroups(*inet) == (U128{0xFFFFU} << 32U | value),
           "mapped text disagrees with inet_pton");
  }
}

void check6to4Text(const std::string& text) {
  const std::string_view view = text;
  const bool wellFormed = view.size() == 24 && view.substr(0, 5) == "2002:" &&
                          hexGroup(view.substr(5, 4), 4) && view[9] == ':' &&
                          hexGroup(view.substr(10, 4), 4) && view.substr(14) == ":0:0:0:0:0";
  expect(ipconv::isValid6to4Ipv6(text) == wellFormed, "isValid6to4Ipv6 disagrees");
  const auto ipv4 = attempt([&] { return ipconv::ipv6ToIpv4From6to4(text); });
  if (!wellFormed) {
    expectInvalid(ipv4, "Invalid 6to4 IPv6 address", "ipv6ToIpv4From6to4");
    return;
  }
  const std::uint32_t value =
      (std::uint32_t{*hexGroup(view.substr(5, 4))} << 16U) | *hexGroup(view.substr(10, 4));
  expectEqual(valueOf(ipv4, "ipv6ToIpv4From6to4"), dotted(value), "ipv6ToIpv4From6to4");
  expectEqual(ipconv::ipv4To6to4(ipv4.value),
              "2002:" + hex4(value >> 16U) + ":" + hex4(value) + ":0:0:0:0:0",
              "back to the 6to4 text");
  if (const auto inet = inetIpv6(text)) {
    expect(valueOfGroups(*inet) == (U128{0x2002U} << 112U | U128{value} << 80U),
           "6to4 text disagrees with inet_pton");
  }
}

void checkIpv6Text(const std::string& text) {
  const bool valid = ipconv::isValidIpv6(text);
  const bool hasDot = text.find('.') != std::string::npos;
  const auto inet = inetIpv6(text);
  if (inet && !hasDot) {
    expect(valid, "isValidIpv6 refuses a text that inet_pton reads");
  }

  const auto groups = attempt([&] { return ipconv::readIpv6Groups(text); });
  const auto decimal = attempt([&] { return ipconv::ipv6ToDecimal(text); });
  const auto binary = attempt([&] { return ipconv::ipv6ToBinary(text); });
  if (!valid) {
    expectInvalid(groups, "Invalid IPv6 address", "readIpv6Groups");
    expectInvalid(decimal, "Invalid IPv6 address", "ipv6ToDecimal");
    expectInvalid(binary, "Invalid IPv6 address", "ipv6ToBinary");
    return;
  }
  if (groups.kind != Kind::kValue) {
    // Only a dotted number above 255 may be refused after the pattern.
    expect(hasDot, "an IPv6 text without a dotted quad is refused after its pattern check");
    expectInvalid(groups, "Invalid IPv6 address", "readIpv6Groups");
    expectInvalid(decimal, "Invalid IPv6 address", "ipv6ToDecimal");
    expectInvalid(binary, "Invalid IPv6 address", "ipv6ToBinary");
    return;
  }

  const ipconv::Ipv6Groups& read = groups.value;
  const std::string full = fullText(read);
  const U128 value = valueOfGroups(read);
  if (!hasDot) {
    const auto expected = referenceIpv6Groups(text);
    expect(expected.has_value(), "the pattern took a text of no IPv6 shape");
    expectEqual(full, fullText(*expected), "readIpv6Groups");
  }
  if (inet) {
    expectEqual(full, fullText(*inet), "readIpv6Groups disagrees with inet_pton");
  }

  expectEqual(ipconv::fullIpv6Text(read), full, "fullIpv6Text");
  expectEqual(valueOf(decimal, "ipv6ToDecimal").str(), decimalOf(value), "ipv6ToDecimal");
  expectEqual(ipconv::decimalToIpv6(decimal.value), full, "through decimal");
  expect(ipconv::readBigInteger(decimal.value.str()) == decimal.value,
         "readBigInteger of the printed value");
  expectEqual(valueOf(binary, "ipv6ToBinary"), bitsOf(value, 128), "ipv6ToBinary");
  expectEqual(ipconv::binaryToIpv6(binary.value), full, "through binary");
  // The full text is itself an IPv6 text with the same groups.
  expect(ipconv::isValidIpv6(full), "isValidIpv6 refuses a full text");
  expectEqual(fullText(ipconv::readIpv6Groups(full)), full, "readIpv6Groups of the full text");
}

void checkBinaryTexts(const std::string& text) {
  const bool allBits = text.find_first_not_of("01") == std::string::npos;

  const auto ipv4 = attempt([&] { return ipconv::binaryToIpv4(text); });
  if (text.size() != 32) {
    expectInvalid(ipv4, "Binary string must be 32 bits long", "binaryToIpv4");
  } else if (!allBits) {
    expectInvalid(ipv4, "bitset::_M_copy_from_ptr", "binaryToIpv4");
  } else {
    const auto value = static_cast<std::uint32_t>(std::stoul(text, nullptr, 2));
    expectEqual(valueOf(ipv4, "binaryToIpv4"), dotted(value), "binaryToIpv4");
    expectEqual(ipconv::ipv4ToBinary(ipv4.value), text, "back to the binary text");
  }

  const auto ipv6 = attempt([&] { return ipconv::binaryToIpv6(text); });
  if (text.size() != 128) {
    expectInvalid(ipv6, "Binary string must be 128 bits long", "binaryToIpv6");
  } else if (!allBits) {
    expectInvalid(ipv6, "bitset::_M_copy_from_ptr", "binaryToIpv6");
  } else {
    U128 value = 0;
    for (const char c : text) {
      value = (value << 1U) | static_cast<unsigned>(c - '0');
    }
    expectEqual(valueOf(ipv6, "binaryToIpv6"), fullText(groupsOfValue(value)), "binaryToIpv6");
    expectEqual(ipconv::ipv6ToBinary(ipv6.value), text, "back to the binary text");
  }
}

// The reading of entry 6: sign, digits, anything after them ignored.
void checkDecimalValue(const std::string& text) {
  const auto read = attempt([&] { return ipconv::readDecimalValue(text); });
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    ++pos;
  }
  if (pos >= text.size() || !isDigit(text[pos])) {
    expectInvalid(read, "stoul", "readDecimalValue");
    return;
  }
  std::uint64_t magnitude = 0;
  for (; pos < text.size() && isDigit(text[pos]); ++pos) {
    // Saturates well above the bound, so a long number cannot wrap.
    magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<unsigned>(text[pos] - '0'),
                                        std::uint64_t{1} << 40U);
  }
  if (magnitude > 0xFFFFFFFFU || (negative && magnitude != 0)) {
    expect(read.kind == Kind::kOutOfRange, "readDecimalValue should be out of range");
    return;
  }
  expect(valueOf(read, "readDecimalValue") == magnitude, "readDecimalValue gives another value");
  const std::string ipv4 = ipconv::decimalToIpv4(read.value);
  expectEqual(ipv4, dotted(read.value), "decimalToIpv4");
  expect(ipconv::ipv4ToDecimal(ipv4) == read.value, "back to the decimal value");
}

// The reading of entry 8: '-', then 0x hexadecimal, 0 octal or decimal.
void checkBigInteger(const std::string& text) {
  const auto read = attempt([&] { return ipconv::readBigInteger(text); });
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) {
    digits.remove_prefix(1);
  }
  unsigned radix = 10;
  std::string_view badCharacter = "Unexpected character encountered in input.";
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    radix = 16;
    badCharacter = "Unexpected content found while parsing character string.";
  } else if (!digits.empty() && digits[0] == '0') {
    radix = 8;
    badCharacter = "Unexpected content found while parsing character string.";
  }
  U128 value = 0;
  bool tooLarge = false;
  for (const char c : digits) {
    const int digit = hexValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) {
      expectInvalid(read, badCharacter, "readBigInteger");
      return;
    }
    if (value > (kAllOnes128 - static_cast<unsigned>(digit)) / radix) {
      tooLarge = true;
    } else {
      value = value * radix + static_cast<unsigned>(digit);
    }
  }
  if (tooLarge || (negative && value != 0)) {
    expect(read.kind == Kind::kOutOfRange, "readBigInteger should be out of range");
    return;
  }
  expectEqual(valueOf(read, "readBigInteger").str(), decimalOf(value), "readBigInteger");
  const std::string ipv6 = ipconv::decimalToIpv6(read.value);
  expectEqual(ipv6, fullText(groupsOfValue(value)), "decimalToIpv6");
  expect(ipconv::ipv6ToDecimal(ipv6) == read.value, "back to the 128-bit value");
}

// Any 32-bit value has a text, and that text reads back to it.
void checkValueBytes(const std::string& text) {
  if (text.size() < 4) {
    return;
  }
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8U) | static_cast<unsigned char>(text[i]);
  }
  const std::string ipv4 = ipconv::decimalToIpv4(value);
  expectEqual(ipv4, dotted(value), "decimalToIpv4");
  expect(ipconv::ipv4ToDecimal(ipv4) == value, "back to the 32-bit value");
}

// The checks are hand-written readers of their regular expressions.
void checkPatternsAgree(const std::string& text) {
  expect(ipconv::isValidIpv4(text) == ipconv::reference::matchesIpv4(text),
         "isValidIpv4 disagrees with its regular expression");
  expect(ipconv::isValidIpv6(text) == ipconv::reference::matchesIpv6(text),
         "isValidIpv6 disagrees with its regular expression");
  expect(ipconv::isValidIpv4MappedIpv6(text) == ipconv::reference::matchesIpv4MappedIpv6(text),
         "isValidIpv4MappedIpv6 disagrees with its regular expression");
  expect(ipconv::isValid6to4Ipv6(text) == ipconv::reference::matches6to4Ipv6(text),
         "isValid6to4Ipv6 disagrees with its regular expression");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gToken.assign(reinterpret_cast<const char*>(data), size);
  const std::string& text = gToken;
  checkPatternsAgree(text);
  checkIpv4Text(text);
  checkMappedText(text);
  check6to4Text(text);
  checkIpv6Text(text);
  checkBinaryTexts(text);
  checkDecimalValue(text);
  checkBigInteger(text);
  checkValueBytes(text);
  return 0;
}
