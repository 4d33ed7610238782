// The four address forms, each read in one pass over the text.
//
// Each check accepts exactly the texts that its regular expression (kept
// beside the tests, which compare the two on millions of texts) matches
// as a whole:
//   IPv4   ^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})$
//   mapped ^::ffff:(?:H{1,4}:){1,2}H{1,4}$|^0000:0000:0000:0000:0000:ffff:(?:H{1,4}:){1,2}H{1,4}$
//          |^0:0:0:0:0:ffff:H{4}:H{4}$
//   6to4   ^2002:H{4}:H{4}:0:0:0:0:0$
//   IPv6   eleven alternatives, which come down to the five forms below
//          (isFullForm to isDottedTailForm).
// (H is [0-9A-Fa-f].) A regular-expression engine takes microseconds per
// text and backtracks; these loops take tens of nanoseconds and never look
// at a byte more than twice.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "address_convert.h"
#include "convert_detail.h"

namespace ipconv {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// A predicate of its own rather than detail::hexDigitValue(c) >= 0, which
// makes the checks two to three times slower.
bool isHexDigit(char c) {
  return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// `minDigits` to `maxDigits` hexadecimal digits and nothing else.
// Rejects: "", "12345" (for at most 4), "123" (for at least 4), "g", "+1",
// "1 ".
bool isHexRun(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
  return text.size() >= minDigits && text.size() <= maxDigits &&
         std::all_of(text.begin(), text.end(), isHexDigit);
}

bool isGroup(std::string_view text) { return isHexRun(text, 1, 4); }

bool isFourDigitGroup(std::string_view text) { return isHexRun(text, 4, 4); }

// "hhhh:llll": two four-digit groups, the tail of the mapped and 6to4 forms
// that name an IPv4 address exactly.
bool isTwoFourDigitGroups(std::string_view text) {
  return text.size() == 9 && text[4] == ':' && isFourDigitGroup(text.substr(0, 4)) &&
         isFourDigitGroup(text.substr(5));
}

// Four runs of one to three decimal digits joined by single dots, whatever
// their values when `maxValue` is above 999. Rejects: "1.2.3", "1.2.3.4.5",
// "1..2.3", "1.2.3.4.", "1.2.3.0004", and any value above `maxValue`.
bool isDottedQuad(std::string_view text, unsigned maxValue) {
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at == text.size() || text[at] != '.') {
        return false;
      }
      ++at;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    while (at < text.size() && isDecimalDigit(text[at]) && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > maxValue) {
      return false;
    }
  }
  return at == text.size();
}

// `minGroups` to `maxGroups` groups joined by ':'. Rejects "", "1:", ":1",
// "1::2", and too few or too many groups.
bool isGroupList(std::string_view text, std::size_t minGroups, std::size_t maxGroups) {
  std::size_t groups = 0;
  for (;;) {
    const std::size_t colon = text.find(':');
    if (!isGroup(text.substr(0, colon)) || ++groups > maxGroups) {
      return false;
    }
    if (colon == std::string_view::npos) {
      return groups >= minGroups;
    }
    text.remove_prefix(colon + 1);
  }
}

// ---- The IPv6 forms work on the text cut at every ':'. No form has more
// than nine colons ("::1:2:3:4:5:6:7:" has the most), so a text with more
// is refused before it is cut.

constexpr std::size_t kMaxSegments = 10;

enum class Segment { kEmpty, kGroup, kDotted, kOther };

// The kinds of a text's segments, in order; `count` of them are in use.
using Segments = std::array<Segment, kMaxSegments>;

Segment kindOf(std::string_view segment) {
  if (segment.empty()) {
    return Segment::kEmpty;
  }
  if (isGroup(segment)) {
    return Segment::kGroup;
  }
  // Any values: a dotted tail inside an IPv6 text is limited only in digits.
  return isDottedQuad(segment, 999) ? Segment::kDotted : Segment::kOther;
}

// The number of segments, or 0 for a text with more than nine colons.
std::size_t cutAtColons(std::string_view text, Segments& kinds) {
  for (std::size_t count = 0; count < kMaxSegments;) {
    const std::size_t colon = text.find(':');
    kinds.at(count++) = kindOf(text.substr(0, colon));
    if (colon == std::string_view::npos) {
      return count;
    }
    text.remove_prefix(colon + 1);
  }
  return 0;
}

// All segments from `first` up to, not including, `last` are groups.
bool groupsBetween(const Segments& kinds, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    if (kinds.at(i) != Segment::kGroup) {
      return false;
    }
  }
  return true;
}

bool emptyAt(const Segments& kinds, std::size_t i) { return kinds.at(i) == Segment::kEmpty; }

// Eight groups: "1:2:3:4:5:6:7:8".
bool isFullForm(const Segments& kinds, std::size_t n) {
  return n == 8 && groupsBetween(kinds, 0, 8);
}

// "::" once, with L groups before it and R after it, L + R at most seven:
// "::", "::1", "1::", "1::2", "1:2:3:4:5:6:7::". Rejects "1::2::3",
// "1::2:3:4:5:6:7:8", ":::" and a lone ":".
bool isCompressedForm(const Segments& kinds, std::size_t n) {
  if (n == 3 && emptyAt(kinds, 0) && emptyAt(kinds, 1) && emptyAt(kinds, 2)) {
    return true;  // "::"
  }
  if (n < 3 || n > 9) {
    return false;  // "::" and at most seven groups make three to nine segments
  }
  if (emptyAt(kinds, 0) && emptyAt(kinds, 1)) {  // "::" first: R = n - 2
    return groupsBetween(kinds, 2, n);
  }
  if (emptyAt(kinds, n - 2) && emptyAt(kinds, n - 1)) {  // "::" last: L = n - 2
    return groupsBetween(kinds, 0, n - 2);
  }
  // "::" inside: groups, one empty segment, groups; L + R = n - 1.
  for (std::size_t place = 1; place + 1 < n; ++place) {
    if (emptyAt(kinds, place)) {
      return groupsBetween(kinds, 0, place) && groupsBetween(kinds, place + 1, n) && n - 1 <= 7;
    }
  }
  return false;
}

// "::", one to seven groups joined by ':', then ':': "::1:", "::1:2:3:4:5:6:7:".
// At most seven, because cutAtColons stops at ten segments.
bool isTrailingColonForm(const Segments& kinds, std::size_t n) {
  return n >= 4 && emptyAt(kinds, 0) && emptyAt(kinds, 1) && emptyAt(kinds, n - 1) &&
         groupsBetween(kinds, 2, n - 1);
}

// A dotted tail alone ("1.2.3.4"); one to four groups, "::", a dotted tail
// ("64:ff9b::192.0.2.33"); or ':', zero to five groups each followed by ':',
// a dotted tail (":1.2.3.4", ":1:2:3:4:5:1.2.3.4"). Rejects "::1.2.3.4",
// "::ffff:1.2.3.4", "1:2:3:4:5::1.2.3.4" and "1:2:3:4:5:6:1.2.3.4".
bool isDottedTailForm(const Segments& kinds, std::size_t n) {
  if (kinds.at(n - 1) != Segment::kDotted) {
    return false;
  }
  if (n == 1) {
    return true;
  }
  const bool groupsThenDoubleColon =
      n >= 3 && n <= 6 && groupsBetween(kinds, 0, n - 2) && emptyAt(kinds, n - 2);
  const bool singleLeadingColon = n <= 7 && emptyAt(kinds, 0) && groupsBetween(kinds, 1, n - 1);
  return groupsThenDoubleColon || singleLeadingColon;
}

}  // namespace

bool isValidIpv4(const std::string& text) { return isDottedQuad(text, 255); }

bool isValidIpv6(const std::string& text) {
  Segments kinds{};
  const std::size_t n = cutAtColons(text, kinds);
  return n > 0 && (isFullForm(kinds, n) || isCompressedForm(kinds, n) ||
                   isTrailingColonForm(kinds, n) || isDottedTailForm(kinds, n));
}

// "::ffff:" or "0000:0000:0000:0000:0000:ffff:" and two or three groups;
// or "0:0:0:0:0:ffff:" and two four-digit groups. The prefix is exact,
// "ffff" in lower case.
bool isValidIpv4MappedIpv6(const std::string& text) {
  const std::string_view view(text);
  for (const std::string_view prefix : {"::ffff:", "0000:0000:0000:0000:0000:ffff:"}) {
    if (detail::startsWith(view, prefix)) {
      return isGroupList(view.substr(prefix.size()), 2, 3);
    }
  }
  constexpr std::string_view kShortPrefix = "0:0:0:0:0:ffff:";
  return detail::startsWith(view, kShortPrefix) &&
         isTwoFourDigitGroups(view.substr(kShortPrefix.size()));
}

// "2002:", a four-digit group, ':', a four-digit group, ":0:0:0:0:0".
bool isValid6to4Ipv6(const std::string& text) {
  const std::string_view view(text);
  constexpr std::string_view kPrefix = "2002:";
  constexpr std::string_view kSuffix = ":0:0:0:0:0";
  return view.size() == kPrefix.size() + 9 + kSuffix.size() && detail::startsWith(view, kPrefix) &&
         view.substr(kPrefix.size() + 9) == kSuffix &&
         isTwoFourDigitGroups(view.substr(kPrefix.size(), 9));
}

}  // namespace ipconv
