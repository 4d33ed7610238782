// The menu's IPv6 texts, checked and read in the same pass.
//
// isValidIpv6 accepts exactly the texts that the menu's IPv6 regular
// expression matches as a whole; the expression is in
// tests/support/pattern_reference.cpp, where the tests and the fuzzer
// compare the two. Its eleven alternatives come down to the five forms
// below (isFullForm to isDottedTailForm), decided on the text cut at every
// ':'. The cut also reads every segment's value, so that an accepted
// text's groups only need putting in place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/menu/menu_detail.h"
#include "convert/menu/menu_messages.h"
#include "convert/menu/menu_reading.h"

namespace ipconv::menu {
namespace {

// No form has more than nine colons ("::1:2:3:4:5:6:7:" has the most), so a
// text with more is refused as soon as its eleventh segment begins.
constexpr std::size_t kMaxSegments = 10;

enum class Kind { kEmpty, kGroup, kDotted, kOther };

// The text cut at every ':' (a ':' that ends the text closes the last
// segment and opens an empty one: "::1:" is "", "", "1", "").
struct Segments {
  std::array<Kind, kMaxSegments> kinds{};
  std::array<std::uint32_t, kMaxSegments> values{};  // a group's 16 bits, a dotted quad's 32
  std::size_t count = 0;                             // 0 for a text with more than nine colons
  bool dottedFits = true;                            // no dotted number above 255
};

Segments cutAtColons(std::string_view text) {
  Segments cut;
  for (;;) {
    if (cut.count == kMaxSegments) {
      cut.count = 0;
      return cut;
    }
    const std::size_t colon = text.find(':');
    const std::string_view segment = text.substr(0, colon);
    Kind kind = Kind::kOther;
    std::uint32_t value = 0;
    if (segment.empty()) {
      kind = Kind::kEmpty;
    } else if (const auto group = detail::readGroup(segment)) {
      kind = Kind::kGroup;
      value = *group;
    } else if (const detail::DottedQuad quad = detail::readDottedQuad(segment); quad.matches) {
      // The form takes any three digits; only the reading wants bytes.
      kind = Kind::kDotted;
      value = quad.value;
      cut.dottedFits = cut.dottedFits && quad.fits;
    }
    cut.kinds[cut.count] = kind;
    cut.values[cut.count] = value;
    ++cut.count;
    if (colon == std::string_view::npos) {
      return cut;
    }
    text.remove_prefix(colon + 1);
  }
}

// All segments from `first` up to, not including, `last` are groups.
bool groupsBetween(const Segments& cut, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    if (cut.kinds[i] != Kind::kGroup) {
      return false;
    }
  }
  return true;
}

bool emptyAt(const Segments& cut, std::size_t i) { return cut.kinds[i] == Kind::kEmpty; }

// Eight groups: "1:2:3:4:5:6:7:8".
bool isFullForm(const Segments& cut) { return cut.count == 8 && groupsBetween(cut, 0, 8); }

// "::" once, with L groups before it and R after it, L + R at most seven:
// "::", "::1", "1::", "1::2", "1:2:3:4:5:6:7::". Rejects "1::2::3",
// "1::2:3:4:5:6:7:8", ":::" and a lone ":".
bool isCompressedForm(const Segments& cut) {
  const std::size_t n = cut.count;
  if (n == 3 && emptyAt(cut, 0) && emptyAt(cut, 1) && emptyAt(cut, 2)) {
    return true;  // "::"
  }
  if (n < 3 || n > 9) {
    return false;  // "::" and at most seven groups make three to nine segments
  }
  if (emptyAt(cut, 0) && emptyAt(cut, 1)) {  // "::" first: R = n - 2
    return groupsBetween(cut, 2, n);
  }
  if (emptyAt(cut, n - 2) && emptyAt(cut, n - 1)) {  // "::" last: L = n - 2
    return groupsBetween(cut, 0, n - 2);
  }
  // "::" inside: groups, one empty segment, groups; L + R = n - 1.
  for (std::size_t place = 1; place + 1 < n; ++place) {
    if (emptyAt(cut, place)) {
      return groupsBetween(cut, 0, place) && groupsBetween(cut, place + 1, n) && n - 1 <= 7;
    }
  }
  return false;
}

// "::", one to seven groups joined by ':', then ':': "::1:",
// "::1:2:3:4:5:6:7:". Rejects "::1:2:3:4:5:6:7:8:" (eleven segments).
bool isTrailingColonForm(const Segments& cut) {
  const std::size_t n = cut.count;
  return n >= 4 && emptyAt(cut, 0) && emptyAt(cut, 1) && emptyAt(cut, n - 1) &&
         groupsBetween(cut, 2, n - 1);
}

// A dotted tail alone ("1.2.3.4"); one to four groups, "::", a dotted tail
// ("64:ff9b::192.0.2.33"); or ':', zero to five groups each followed by ':',
// a dotted tail (":1.2.3.4", ":1:2:3:4:5:1.2.3.4"). Rejects "::1.2.3.4",
// "::ffff:1.2.3.4", "1:2:3:4:5::1.2.3.4" and "1:2:3:4:5:6:1.2.3.4".
bool isDottedTailForm(const Segments& cut) {
  const std::size_t n = cut.count;
  if (cut.kinds[n - 1] != Kind::kDotted) {
    return false;
  }
  if (n == 1) {
    return true;
  }
  const bool groupsThenDoubleColon =
      n >= 3 && n <= 6 && groupsBetween(cut, 0, n - 2) && emptyAt(cut, n - 2);
  const bool singleLeadingColon = n <= 7 && emptyAt(cut, 0) && groupsBetween(cut, 1, n - 1);
  return groupsThenDoubleColon || singleLeadingColon;
}

bool hasIpv6Form(const Segments& cut) {
  return cut.count > 0 && (isFullForm(cut) || isCompressedForm(cut) || isTrailingColonForm(cut) ||
                           isDottedTailForm(cut));
}

// Puts the groups of an accepted text in place. The first empty segment
// marks where "::" stands (a leading "::" gives two empty segments and a
// trailing ':' one more, but the first is the place; the lone leading ':' of
// ":a:b:1.2.3.4" is a place too), and the zero groups missing from eight go
// there. A text with no empty segment and fewer than eight groups is a
// dotted quad alone, read as ::a.b.c.d.
Ipv6 placeGroups(const Segments& cut) {
  Ipv6Groups read{};  // in the order of the text; the forms allow at most eight
  std::size_t count = 0;
  std::size_t place = 0;
  bool placeFound = false;
  for (std::size_t i = 0; i < cut.count; ++i) {
    const std::uint32_t value = cut.values[i];
    switch (cut.kinds[i]) {
      case Kind::kEmpty:
        place = placeFound ? place : count;
        placeFound = true;
        break;
      case Kind::kDotted:
        read[count++] = static_cast<std::uint16_t>(value >> 16U);
        read[count++] = static_cast<std::uint16_t>(value & 0xFFFFU);
        break;
      default:
        read[count++] = static_cast<std::uint16_t>(value);
        break;
    }
  }
  Ipv6Groups groups{};
  for (std::size_t i = 0; i < count; ++i) {
    groups[i < place ? i : 8 - count + i] = read[i];
  }
  return Ipv6::fromGroups(groups);
}

}  // namespace

bool isValidIpv6(std::string_view text) { return hasIpv6Form(cutAtColons(text)); }

// 999.999.999.999 has the form, but is no address.
Result<Ipv6> readIpv6(std::string_view text) {
  const Segments cut = cutAtColons(text);
  if (!hasIpv6Form(cut) || !cut.dottedFits) {
    return Refusal{message::kInvalidIpv6};
  }
  return placeGroups(cut);
}

}  // namespace ipconv::menu
