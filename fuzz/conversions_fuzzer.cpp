// Any bytes, taken as one token, go to every pattern check, conversion and
// number reading. Beyond not crashing, each must keep its promises:
//   - a refusal is of the kind its conversion may give, invalid input or a
//     number out of range, with one of that conversion's messages;
//   - the pattern checks agree with their regular expressions
//     (tests/support/pattern_reference.cpp), and they and the readings
//     agree with small independent readers written here, with the 128-bit
//     oracles of tests/support/oracle.h and with glibc's inet_pton where
//     both read the same form;
//   - every accepted address survives a round trip through each of its
//     pairs (decimal, binary, mapped, 6to4) and comes back canonical;
//   - reverse names, hex and zones read back as written, and the reach
//     of a prefix never widens as it narrows.
// A broken promise prints the input and aborts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/address_type.h"
#include "address/network.h"
#include "address/result.h"
#include "address/reverse_dns.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "support/oracle.h"
#include "support/outcome.h"
#include "support/pattern_reference.h"

namespace {

using ipconv::Result;

// What a refusal says of its input: a text of the wrong form, or a number
// that no address has, which entries 6 and 8 answer with a line of their own.
enum class RefusalKind { kInvalid, kOutOfRange };

RefusalKind kindOf(const ipconv::Refusal& refusal) {
  return ipconv::test::isOutOfRange(refusal) ? RefusalKind::kOutOfRange : RefusalKind::kInvalid;
}
// The oracles, the pattern reference and the outcome helpers, all written
// apart from the product.
using namespace ipconv::test;  // NOLINT(google-build-using-namespace)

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

// ---------------------------------------------------------------- results

// The messages a refusal may carry, by kind. The console shows the invalid
// ones after "Error: "; the out-of-range ones stand for a fixed line.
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
constexpr std::string_view kRange32 = "Decimal value must be between 0 and 4294967295";
constexpr std::string_view kRange128 = "Decimal value is out of range for IPv6 conversion";

// Every result passes through here: a refusal must carry a message known
// for its kind, whichever conversion gave it.
template <typename T>
Result<T> checked(Result<T> result) {
  if (!result) {
    const ipconv::Refusal& refusal = result.refusal();
    const bool known = kindOf(refusal) == RefusalKind::kOutOfRange
                           ? refusal.message == kRange32 || refusal.message == kRange128
                           : std::find(kInvalidMessages.begin(), kInvalidMessages.end(),
                                       refusal.message) != kInvalidMessages.end();
    expect(known, "unknown refusal: " + refusalText(refusal));
  }
  return result;
}

template <typename T>
T accepted(const Result<T>& result, const char* what) {
  if (!result) {
    fail(std::string(what) + " refused: " + refusalText(result.refusal()));
  }
  return result.value();
}

template <typename T>
void expectRefusal(const Result<T>& result, RefusalKind kind, std::string_view message,
                   const char* what) {
  const ipconv::Refusal expected{message};
  expect(!result && kindOf(result.refusal()) == kind && result.refusal().message == message,
         std::string(what) + " should be refused with \"" + refusalText(expected) + "\", got \"" +
             (result ? std::string("a value") : refusalText(result.refusal())) + "\"");
}

template <typename T>
void expectInvalid(const Result<T>& result, std::string_view message, const char* what) {
  expectRefusal(result, RefusalKind::kInvalid, message, what);
}

// --------------------------------------------------- independent readers

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
  const std::optional<U128> value = parseNumber(digits, 16);
  if (!value) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(*value);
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

// The two four-digit groups that carry an IPv4 address in an IPv6 text.
std::string twoGroups(std::uint32_t value) {
  return hexText(value >> 16U, 4) + ":" + hexText(value & 0xFFFFU, 4);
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

// ------------------------------------------------------------ properties

void checkIpv4Text(const std::string& text) {
  const std::optional<std::uint32_t> expected = referenceIpv4(text);
  expect(ipconv::test::isValidIpv4(text) == expected.has_value(), "isValidIpv4 disagrees");
  if (const auto inet = inetIpv4(text)) {
    // inet_pton refuses leading zeros; whatever it takes must be taken too.
    expect(expected == inet, "IPv4 reading disagrees with inet_pton");
  }

  const auto decimal = checked(ipconv::test::ipv4ToDecimal(text));
  const auto mapped = checked(ipconv::test::ipv4ToIpv6(text));
  const auto sixToFour = checked(ipconv::test::ipv4To6to4(text));
  const auto binary = checked(ipconv::test::ipv4ToBinary(text));
  if (!expected) {
    expectInvalid(decimal, "Invalid IPv4 address", "ipv4ToDecimal");
    expectInvalid(mapped, "Invalid IPv4 address", "ipv4ToIpv6");
    expectInvalid(sixToFour, "Invalid IPv4 address", "ipv4To6to4");
    expectInvalid(binary, "Invalid IPv4 address", "ipv4ToBinary");
    return;
  }

  const std::uint32_t value = *expected;
  const std::string canonical = dotted(value);

  expect(accepted(decimal, "ipv4ToDecimal") == value, "ipv4ToDecimal gives another value");
  expectEqual(ipconv::test::decimalToIpv4(value), canonical, "through decimal");
  expect(accepted(checked(ipconv::test::readDecimalValue(std::to_string(value))),
                  "readDecimalValue") == value,
         "readDecimalValue of the printed value");

  const std::string mappedText = accepted(mapped, "ipv4ToIpv6");
  expectEqual(mappedText, "::ffff:" + twoGroups(value), "ipv4ToIpv6");
  expectEqual(accepted(checked(ipconv::test::ipv6ToIpv4(mappedText)), "ipv6ToIpv4"), canonical,
              "through the mapped text");

  const std::string sixToFourText = accepted(sixToFour, "ipv4To6to4");
  expectEqual(sixToFourText, "2002:" + twoGroups(value) + ":0:0:0:0:0", "ipv4To6to4");
  expectEqual(
      accepted(checked(ipconv::test::ipv6ToIpv4From6to4(sixToFourText)), "ipv6ToIpv4From6to4"),
      canonical, "through the 6to4 text");

  const std::string bits = accepted(binary, "ipv4ToBinary");
  expectEqual(bits, bitsOf(value, 32), "ipv4ToBinary");
  expectEqual(accepted(checked(ipconv::test::binaryToIpv4(bits)), "binaryToIpv4"), canonical,
              "through the binary text");

  // A dotted quad alone is also an IPv6 text; it is read as ::a.b.c.d.
  expect(ipconv::test::isValidIpv6(text), "isValidIpv6 refuses a dotted quad");
  expectEqual(fullText(accepted(checked(ipconv::test::readIpv6Groups(text)), "readIpv6Groups")),
              fullText(groupsOf(value)), "readIpv6Groups of a dotted quad");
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
  expect(ipconv::test::isValidIpv4MappedIpv6(text) == groups.has_value(),
         "isValidIpv4MappedIpv6 disagrees");
  const auto ipv4 = checked(ipconv::test::ipv6ToIpv4(text));
  // Three groups after the prefix hold no IPv4 address and are refused.
  if (!groups || groups->size() != 2) {
    expectInvalid(ipv4, "Invalid IPv4-mapped IPv6 address", "ipv6ToIpv4");
    return;
  }
  const std::uint32_t value = (std::uint32_t{groups->at(0)} << 16U) | groups->at(1);
  const std::string quad = accepted(ipv4, "ipv6ToIpv4");
  expectEqual(quad, dotted(value), "ipv6ToIpv4");
  expectEqual(accepted(checked(ipconv::test::ipv4ToIpv6(quad)), "ipv4ToIpv6"),
              "::ffff:" + twoGroups(value), "back to the mapped text");
  if (const auto inet = inetIpv6(text)) {
    expect(valueOf(*inet) == (U128{0xFFFFU} << 32U | value),
           "mapped text disagrees with inet_pton");
  }
}

void check6to4Text(const std::string& text) {
  const std::string_view view = text;
  const bool wellFormed = view.size() == 24 && view.substr(0, 5) == "2002:" &&
                          hexGroup(view.substr(5, 4), 4) && view[9] == ':' &&
                          hexGroup(view.substr(10, 4), 4) && view.substr(14) == ":0:0:0:0:0";
  expect(ipconv::test::isValid6to4Ipv6(text) == wellFormed, "isValid6to4Ipv6 disagrees");
  const auto ipv4 = checked(ipconv::test::ipv6ToIpv4From6to4(text));
  if (!wellFormed) {
    expectInvalid(ipv4, "Invalid 6to4 IPv6 address", "ipv6ToIpv4From6to4");
    return;
  }
  const std::uint32_t value =
      (std::uint32_t{*hexGroup(view.substr(5, 4))} << 16U) | *hexGroup(view.substr(10, 4));
  const std::string quad = accepted(ipv4, "ipv6ToIpv4From6to4");
  expectEqual(quad, dotted(value), "ipv6ToIpv4From6to4");
  expectEqual(accepted(checked(ipconv::test::ipv4To6to4(quad)), "ipv4To6to4"),
              "2002:" + twoGroups(value) + ":0:0:0:0:0", "back to the 6to4 text");
  if (const auto inet = inetIpv6(text)) {
    expect(valueOf(*inet) == (U128{0x2002U} << 112U | U128{value} << 80U),
           "6to4 text disagrees with inet_pton");
  }
}

void checkIpv6Text(const std::string& text) {
  const bool valid = ipconv::test::isValidIpv6(text);
  const bool hasDot = text.find('.') != std::string::npos;
  const auto inet = inetIpv6(text);
  if (inet && !hasDot) {
    expect(valid, "isValidIpv6 refuses a text that inet_pton reads");
  }

  const auto groups = checked(ipconv::test::readIpv6Groups(text));
  const auto decimal = checked(ipconv::test::ipv6ToDecimal(text));
  const auto binary = checked(ipconv::test::ipv6ToBinary(text));
  // Only a dotted number above 255 may be refused after the pattern.
  if (!valid || !groups) {
    expect(!valid || hasDot,
           "an IPv6 text without a dotted quad is refused after its pattern check");
    expectInvalid(groups, "Invalid IPv6 address", "readIpv6Groups");
    expectInvalid(decimal, "Invalid IPv6 address", "ipv6ToDecimal");
    expectInvalid(binary, "Invalid IPv6 address", "ipv6ToBinary");
    return;
  }

  const ipconv::Ipv6Groups& read = groups.value();
  const std::string full = fullText(read);
  const U128 value = valueOf(read);
  if (!hasDot) {
    const auto expected = referenceIpv6Groups(text);
    expect(expected.has_value(), "the pattern took a text of no IPv6 shape");
    expectEqual(full, fullText(*expected), "readIpv6Groups");
  }
  if (inet) {
    expectEqual(full, fullText(*inet), "readIpv6Groups disagrees with inet_pton");
  }

  expectEqual(ipconv::test::fullIpv6Text(read), full, "fullIpv6Text");
  const ipconv::Uint128 number = accepted(decimal, "ipv6ToDecimal");
  expectEqual(ipconv::test::decimalText(number), decimalOf(value), "ipv6ToDecimal");
  expectEqual(ipconv::test::decimalToIpv6(number), full, "through decimal");
  expect(accepted(checked(ipconv::test::readBigInteger(ipconv::test::decimalText(number))),
                  "readBigInteger") == number,
         "readBigInteger of the printed value");
  const std::string bits = accepted(binary, "ipv6ToBinary");
  expectEqual(bits, bitsOf(value, 128), "ipv6ToBinary");
  expectEqual(accepted(checked(ipconv::test::binaryToIpv6(bits)), "binaryToIpv6"), full,
              "through binary");
  // The full text is itself an IPv6 text with the same groups.
  expect(ipconv::test::isValidIpv6(full), "isValidIpv6 refuses a full text");
  expectEqual(fullText(accepted(checked(ipconv::test::readIpv6Groups(full)), "readIpv6Groups")),
              full, "readIpv6Groups of the full text");
}

void checkBinaryTexts(const std::string& text) {
  const bool allBits = text.find_first_not_of("01") == std::string::npos;

  const auto ipv4 = checked(ipconv::test::binaryToIpv4(text));
  if (text.size() != 32) {
    expectInvalid(ipv4, "Binary string must be 32 bits long", "binaryToIpv4");
  } else if (!allBits) {
    expectInvalid(ipv4, "bitset::_M_copy_from_ptr", "binaryToIpv4");
  } else {
    const auto value = static_cast<std::uint32_t>(*parseNumber(text, 2));
    const std::string quad = accepted(ipv4, "binaryToIpv4");
    expectEqual(quad, dotted(value), "binaryToIpv4");
    expectEqual(accepted(checked(ipconv::test::ipv4ToBinary(quad)), "ipv4ToBinary"), text,
                "back to the binary text");
  }

  const auto ipv6 = checked(ipconv::test::binaryToIpv6(text));
  if (text.size() != 128) {
    expectInvalid(ipv6, "Binary string must be 128 bits long", "binaryToIpv6");
  } else if (!allBits) {
    expectInvalid(ipv6, "bitset::_M_copy_from_ptr", "binaryToIpv6");
  } else {
    const std::string full = accepted(ipv6, "binaryToIpv6");
    expectEqual(full, fullText(groupsOf(*parseNumber(text, 2))), "binaryToIpv6");
    expectEqual(accepted(checked(ipconv::test::ipv6ToBinary(full)), "ipv6ToBinary"), text,
                "back to the binary text");
  }
}

// The reading of entry 6: sign, digits, anything after them ignored.
void checkDecimalValue(const std::string& text) {
  const auto read = checked(ipconv::test::readDecimalValue(text));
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
    expectRefusal(read, RefusalKind::kOutOfRange, kRange32, "readDecimalValue");
    return;
  }
  const std::uint32_t value = accepted(read, "readDecimalValue");
  expect(value == magnitude, "readDecimalValue gives another value");
  const std::string ipv4 = ipconv::test::decimalToIpv4(value);
  expectEqual(ipv4, dotted(value), "decimalToIpv4");
  expect(accepted(checked(ipconv::test::ipv4ToDecimal(ipv4)), "ipv4ToDecimal") == value,
         "back to the decimal value");
}

// The reading of entry 8: '-', then 0x hexadecimal, 0 octal or decimal.
void checkBigInteger(const std::string& text) {
  const auto read = checked(ipconv::test::readBigInteger(text));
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
  // A character outside the radix anywhere refuses the token, however large.
  const bool allDigits = std::all_of(digits.begin(), digits.end(), [radix](char c) {
    return digitValue(c) >= 0 && static_cast<unsigned>(digitValue(c)) < radix;
  });
  if (!allDigits) {
    expectInvalid(read, badCharacter, "readBigInteger");
    return;
  }
  const std::optional<U128> value = parseNumber(digits, radix);
  if (!value || (negative && *value != 0)) {
    expectRefusal(read, RefusalKind::kOutOfRange, kRange128, "readBigInteger");
    return;
  }
  const ipconv::Uint128 number = accepted(read, "readBigInteger");
  expectEqual(ipconv::test::decimalText(number), decimalOf(*value), "readBigInteger");
  const std::string ipv6 = ipconv::test::decimalToIpv6(number);
  expectEqual(ipv6, fullText(groupsOf(*value)), "decimalToIpv6");
  expect(accepted(checked(ipconv::test::ipv6ToDecimal(ipv6)), "ipv6ToDecimal") == number,
         "back to the 128-bit value");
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
  const std::string ipv4 = ipconv::test::decimalToIpv4(value);
  expectEqual(ipv4, dotted(value), "decimalToIpv4");
  expect(accepted(checked(ipconv::test::ipv4ToDecimal(ipv4)), "ipv4ToDecimal") == value,
         "back to the 32-bit value");
}

// The checks are hand-written readers of their regular expressions.
void checkPatternsAgree(const std::string& text) {
  expect(ipconv::test::isValidIpv4(text) == ipconv::test::matchesIpv4(text),
         "isValidIpv4 disagrees with its regular expression");
  expect(ipconv::test::isValidIpv6(text) == ipconv::test::matchesIpv6(text),
         "isValidIpv6 disagrees with its regular expression");
  expect(ipconv::test::isValidIpv4MappedIpv6(text) == ipconv::test::matchesIpv4MappedIpv6(text),
         "isValidIpv4MappedIpv6 disagrees with its regular expression");
  expect(ipconv::test::isValid6to4Ipv6(text) == ipconv::test::matches6to4Ipv6(text),
         "isValid6to4Ipv6 disagrees with its regular expression");
}

// The command line's readings: the IPv6 reading agrees with inet_pton on
// every text without a dotted byte that has a leading zero (which ipconv
// reads as decimal and glibc refuses); the IPv4 reading agrees with it on
// every text without a leading zero; whatever is accepted is written in
// RFC 5952 form and in full, and both read back to the same value; a
// refusal's position lies within the text or just past its end.
bool hasLeadingZeroInQuad(const std::string& text) {
  if (text.find('.') == std::string::npos) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const bool starts = i == 0 || text[i - 1] == '.' || text[i - 1] == ':';
    if (starts && text[i] == '0' && isDigit(text[i + 1])) {
      return true;
    }
  }
  return false;
}

template <typename T>
void expectPositionInText(const Result<T>& result, const std::string& text, const char* what) {
  if (!result) {
    expect(result.refusal().position <= text.size() + 1,
           std::string(what) + ": position past the end");
    expect(!result.refusal().message.empty(), std::string(what) + ": refusal without a message");
  }
}

void checkStandardReadings(const std::string& text) {
  const auto ipv6 = ipconv::readIpv6(text);
  expectPositionInText(ipv6, text, "readIpv6");
  const auto ipv4 = ipconv::readIpv4(text);
  expectPositionInText(ipv4, text, "readIpv4");
  if (!hasLeadingZeroInQuad(text)) {
    const auto groups = inetIpv6(text);
    expect(ipv6.ok() == groups.has_value(), "readIpv6 and inet_pton disagree on acceptance");
    if (groups) {
      expect(ipv6.value().bits == valueOf(*groups), "readIpv6 and inet_pton disagree on the value");
    }
    const auto value = inetIpv4(text);
    expect(ipv4.ok() == value.has_value(), "readIpv4 and inet_pton disagree on acceptance");
    if (value) {
      expect(ipv4.value().bits == *value, "readIpv4 and inet_pton disagree on the value");
    }
  }
  if (ipv6) {
    for (auto* const write : {ipconv::appendShortIpv6, ipconv::appendFullIpv6}) {
      const auto back = ipconv::readIpv6(ipconv::textOf(write, ipv6.value()));
      expect(back && back.value() == ipv6.value(),
             "a written IPv6 text reads back to another value");
    }
  }
  for (const int width : {32, 128}) {
    const auto number = ipconv::readNumber(text, width);
    expectPositionInText(number, text, "readNumber");
    if (number) {
      const auto back =
          ipconv::readNumber(ipconv::textOf(ipconv::appendDecimal, number.value()), width);
      expect(back && back.value() == number.value(),
             "a number's decimal text reads back to another value");
    }
  }
}

// What an address is: a reverse name that is read writes back as the text
// itself, lower-cased and without the final dot (only canonical labels
// are taken); eight hex digits likewise, upper-cased and without "0x"; a
// zone index is the very text between '%' and '/', and without one show
// reads what the other readings read; and a prefix that is global holds
// only global prefixes, down to its every address.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return out;
}

void checkWhatAnAddressIs(const std::string& text) {
  const auto named = ipconv::readPtrName(text);
  expectPositionInText(named, text, "readPtrName");
  if (named) {
    std::string name = lowered(text);
    if (!name.empty() && name.back() == '.') {
      name.pop_back();
    }
    expectEqual(ipconv::textOf(ipconv::appendPtrName, named.value()), name,
                "a reverse name read and written again");
  }
  const auto hex = ipconv::readIpv4Hex(text);
  expectPositionInText(hex, text, "readIpv4Hex");
  if (hex) {
    std::string digits = text.size() == 10 ? text.substr(2) : text;
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    expectEqual(ipconv::textOf(ipconv::appendIpv4Hex, hex.value()), digits,
                "eight hex digits read and written again");
  }
  const auto zoned = ipconv::readZonedPrefix(text);
  expectPositionInText(zoned, text, "readZonedPrefix");
  if (text.find('%') == std::string::npos) {
    const bool hasSlash = text.find('/') != std::string::npos;
    const bool plain = hasSlash ? ipconv::readPrefix(text).ok() : ipconv::readAddress(text).ok();
    expect(zoned.ok() == plain, "show and the other readings disagree on a text without '%'");
  } else if (zoned) {
    const std::size_t percent = text.find('%');
    expect(text.compare(percent + 1, zoned.value().zone.size(), zoned.value().zone) == 0,
           "the zone is not the text after '%'");
    expect(ipconv::readIpv6(text.substr(0, percent)).ok(), "a zone on no IPv6 address");
  }
  if (!zoned) {
    return;
  }
  const ipconv::Address address = zoned.value().prefix.address;
  bool global = false;
  for (int length = 0; length <= address.width(); ++length) {
    const ipconv::AddressType type = ipconv::typeOf(ipconv::Prefix{address, length});
    expect(!type.name.empty(), "a type without a name");
    expect(!global || type.global, "a global prefix holds one that is not");
    global = type.global;
  }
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
  checkStandardReadings(text);
  checkWhatAnAddressIs(text);
  return 0;
}
