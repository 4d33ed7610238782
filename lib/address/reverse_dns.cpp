#include "address/reverse_dns.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "address/address.h"
#include "address/hex_digit.h"
#include "address/messages.h"
#include "address/result.h"
#include "address/uint128.h"

namespace ipconv {
namespace {

constexpr std::string_view kIpv4Suffix = "in-addr.arpa";
constexpr std::string_view kIpv6Suffix = "ip6.arpa";

// A label stands for a byte of IPv4 and a nibble of IPv6.
constexpr int labelBits(Family family) { return family == Family::kIpv4 ? 8 : 4; }

// The name of the zone made of the top `labels` labels of `address`: those
// labels, lowest first, then the family's suffix. No labels is the
// suffix alone.
void appendZone(std::string& out, const Address& address, int labels) {
  // Built in place and appended once: a full IPv6 name is 72 characters,
  // and appending them one by one costs more than finding them.
  std::array<char, 64> name{};  // 32 labels of one digit and a dot
  std::size_t size = 0;
  const int bitsPerLabel = labelBits(address.family);
  const unsigned mask = (1U << static_cast<unsigned>(bitsPerLabel)) - 1;
  for (int label = labels - 1; label >= 0; --label) {
    const auto shift = static_cast<unsigned>(address.width() - bitsPerLabel * (label + 1));
    const auto value = static_cast<unsigned>(address.bits >> shift) & mask;
    if (address.is4()) {
      if (value >= 100) {
        name[size++] = static_cast<char>('0' + value / 100);
      }
      if (value >= 10) {
        name[size++] = static_cast<char>('0' + value / 10 % 10);
      }
      name[size++] = static_cast<char>('0' + value % 10);
    } else {
      name[size++] = "0123456789abcdef"[value];
    }
    name[size++] = '.';
  }
  out.append(name.data(), size);
  out += address.is4() ? kIpv4Suffix : kIpv6Suffix;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) {
    return false;
  }
  const std::string_view end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != suffix[i]) {
      return false;
    }
  }
  return true;
}

// A byte label as DNS holds it: 1 to 3 digits, at most 255, and no
// leading zero, since 1.01.168.192.in-addr.arpa is another name than
// 1.1.168.192.in-addr.arpa and holds no record for the address.
Result<unsigned> readByteLabel(std::string_view label) {
  unsigned value = 0;
  for (const char c : label) {
    if (c < '0' || c > '9' || label.size() > 3) {
      return Refusal{message::kLabelNotByte};
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) {
    return Refusal{message::kLabelNotByte};
  }
  if (label.size() > 1 && label[0] == '0') {
    return Refusal{message::kLabelLeadingZero};
  }
  return value;
}

// A label's value: a byte under in-addr.arpa, a nibble under ip6.arpa.
// The refusal has no position; the caller knows where the label stands.
Result<unsigned> readLabel(Family family, std::string_view label) {
  if (family == Family::kIpv4) {
    return readByteLabel(label);
  }
  const unsigned value = hexDigitValue(label[0]);
  if (label.size() != 1 || value >= 16) {
    return Refusal{message::kLabelNotNibble};
  }
  return value;
}

// The labels of a name, without the final dot, and the family that its
// suffix names.
struct Labels {
  Family family;
  std::string_view text;
};

// Refuses a name under neither suffix, and the suffix alone.
Result<Labels> splitSuffix(std::string_view name) {
  Labels labels{Family::kIpv4, name};
  std::string_view suffix = kIpv4Suffix;
  if (!endsWithNoCase(name, kIpv4Suffix)) {
    labels.family = Family::kIpv6;
    suffix = kIpv6Suffix;
    if (!endsWithNoCase(name, kIpv6Suffix)) {
      return Refusal{message::kNoPtrSuffix};
    }
  }
  labels.text.remove_suffix(suffix.size());
  if (labels.text.empty()) {
    return Refusal{labels.family == Family::kIpv4 ? message::kIpv4PtrZone : message::kIpv6PtrZone};
  }
  if (labels.text.back() != '.') {
    return Refusal{message::kNoPtrSuffix};
  }
  labels.text.remove_suffix(1);
  return labels;
}

// Where the first label too many begins, 1-based, in labels that hold
// more than `fullCount`: the last `fullCount` make the full name, and the
// one too many stands just before them.
std::size_t excessLabelAt(std::string_view labels, std::size_t fullCount) {
  std::size_t dot = labels.size();
  for (std::size_t seen = 0; seen < fullCount; ++seen) {
    dot = labels.rfind('.', dot - 1);
  }
  const std::size_t before = labels.rfind('.', dot - 1);
  return before == std::string_view::npos ? 1 : before + 2;
}

// The full IPv6 name's labels read straight: 32 single hex digits with a
// dot between each two, the highest last. Anything else is left to the
// label-by-label reading, which names the fault; this one only saves
// that reading's work on every good name.
std::optional<Uint128> readAllNibbles(std::string_view labels) {
  if (labels.size() != 63) {
    return std::nullopt;
  }
  Uint128 bits = 0;
  for (std::size_t at = labels.size(); at-- > 0;) {
    const unsigned digit = hexDigitValue(labels[at]);
    if (digit >= 16 || (at > 0 && labels[--at] != '.')) {
      return std::nullopt;
    }
    bits = (bits << 4U) | digit;
  }
  return bits;
}

}  // namespace

void appendPtrName(std::string& out, const Address& address) {
  appendZone(out, address, address.width() / labelBits(address.family));
}

// A zone is a whole number of labels, so a length between two boundaries
// takes every zone at the next boundary down that lies in the prefix.
void appendPtrZones(std::string& out, const Prefix& prefix) {
  const Address network = prefix.network();
  const int bitsPerLabel = labelBits(network.family);
  const int labels = (prefix.length + bitsPerLabel - 1) / bitsPerLabel;
  const int zoneLength = labels * bitsPerLabel;
  const auto zoneCount = std::size_t{1} << static_cast<unsigned>(zoneLength - prefix.length);
  const Uint128 step = hostMask(network.width(), zoneLength) + 1;
  for (std::size_t i = 0; i < zoneCount; ++i) {
    if (i > 0) {
      out += ' ';
    }
    appendZone(out, Address{network.family, network.bits + step * i}, labels);
  }
}

// The labels are read left to right and each fault is placed at its
// label's first character; a count of labels that is not the family's
// is judged only once every label is good. One label too many is placed
// where it stands, just before the labels of the full name.
Result<Address> readPtrName(std::string_view text) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  const Result<Labels> split =
      splitSuffix(text.back() == '.' ? text.substr(0, text.size() - 1) : text);
  if (!split) {
    return split.refusal();
  }
  const auto [family, labels] = split.value();
  if (family == Family::kIpv6) {
    if (const auto bits = readAllNibbles(labels)) {
      return Address{Family::kIpv6, *bits};
    }
  }
  const auto bitsPerLabel = static_cast<unsigned>(labelBits(family));
  const std::size_t fullCount = (family == Family::kIpv4 ? 32U : 128U) / bitsPerLabel;

  // The labels' values, lowest first, shift in from the top as they come:
  // after all of them, the first read stands lowest.
  Uint128 bits = 0;
  std::size_t count = 0;
  for (std::size_t start = 0; start <= labels.size(); ++count) {
    const std::size_t dot = labels.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? labels.size() : dot;
    const std::string_view label = labels.substr(start, end - start);
    if (label.empty()) {
      return Refusal{message::kEmptyLabel, start + 1};
    }
    const Result<unsigned> value = readLabel(family, label);
    if (!value) {
      return Refusal{value.refusal().message, start + 1};
    }
    bits = (bits >> bitsPerLabel) | (Uint128{value.value()} << (128U - bitsPerLabel));
    start = end + 1;
  }
  if (count < fullCount) {
    return Refusal{family == Family::kIpv4 ? message::kIpv4PtrZone : message::kIpv6PtrZone};
  }
  if (count > fullCount) {
    return Refusal{family == Family::kIpv4 ? message::kTooManyBytes : message::kTooManyNibbles,
                   excessLabelAt(labels, fullCount)};
  }
  return Address{family, family == Family::kIpv4 ? bits >> 96U : bits};
}

}  // namespace ipconv
