// The IPv4, IPv4-mapped and 6to4 forms, each read in one pass over the
// text. Each check accepts exactly the texts that its regular expression
// matches as a whole (tests/support/pattern_reference.cpp holds them, and
// the tests and the fuzzer compare the two):
//   IPv4   ^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})$
//   mapped ^::ffff:(?:H{1,4}:){1,2}H{1,4}$|^0000:0000:0000:0000:0000:ffff:(?:H{1,4}:){1,2}H{1,4}$
//          |^0:0:0:0:0:ffff:H{4}:H{4}$
//   6to4   ^2002:H{4}:H{4}:0:0:0:0:0$
// (H is [0-9A-Fa-f].) The IPv6 form is read in ipv6_text.cpp.
#include <cstddef>
#include <string_view>

#include "address_convert.h"
#include "convert_detail.h"

namespace ipconv {
namespace {

// Exactly four hexadecimal digits. Rejects "123", "12345", "123g".
bool isFourDigitGroup(std::string_view text) {
  return text.size() == 4 && detail::readGroup(text).has_value();
}

// "hhhh:llll": two four-digit groups, the tail of the mapped and 6to4 forms
// that name an IPv4 address exactly.
bool isTwoFourDigitGroups(std::string_view text) {
  return text.size() == 9 && text[4] == ':' && isFourDigitGroup(text.substr(0, 4)) &&
         isFourDigitGroup(text.substr(5));
}

// Two or three groups joined by ':', read into `tail`. Rejects "", "1",
// "1:", ":1", "1::2" and four groups.
bool readTwoOrThreeGroups(std::string_view text, detail::MappedTail& tail) {
  for (;;) {
    const std::size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    const auto value = detail::readGroup(group);
    if (!value || tail.count == tail.groups.size()) {
      return false;
    }
    tail.groups.at(tail.count++) = *value;
    if (colon == std::string_view::npos) {
      return tail.count >= 2;
    }
    text.remove_prefix(colon + 1);
  }
}

}  // namespace

namespace detail {

// "::ffff:" or "0000:0000:0000:0000:0000:ffff:" and two or three groups;
// or "0:0:0:0:0:ffff:" and two four-digit groups. The prefix is exact,
// "ffff" in lower case.
MappedTail readMappedTail(std::string_view text) {
  MappedTail tail;
  for (const std::string_view prefix : {"::ffff:", "0000:0000:0000:0000:0000:ffff:"}) {
    if (startsWith(text, prefix)) {
      if (!readTwoOrThreeGroups(text.substr(prefix.size()), tail)) {
        tail.count = 0;
      }
      return tail;
    }
  }
  constexpr std::string_view kShortPrefix = "0:0:0:0:0:ffff:";
  if (startsWith(text, kShortPrefix) && isTwoFourDigitGroups(text.substr(kShortPrefix.size()))) {
    readTwoOrThreeGroups(text.substr(kShortPrefix.size()), tail);
  }
  return tail;
}

}  // namespace detail

bool isValidIpv4(std::string_view text) { return detail::readDottedQuad(text).fits; }

bool isValidIpv4MappedIpv6(std::string_view text) { return detail::readMappedTail(text).count > 0; }

// "2002:", a four-digit group, ':', a four-digit group, ":0:0:0:0:0".
bool isValid6to4Ipv6(std::string_view text) {
  constexpr std::string_view kPrefix = "2002:";
  constexpr std::string_view kSuffix = ":0:0:0:0:0";
  return text.size() == kPrefix.size() + 9 + kSuffix.size() && detail::startsWith(text, kPrefix) &&
         text.substr(kPrefix.size() + 9) == kSuffix &&
         isTwoFourDigitGroups(text.substr(kPrefix.size(), 9));
}

}  // namespace ipconv
