/*
 * Holds the table of conversions and looks rows up in it. Each row joins a reader to a writer
 * through readThenWrite, instantiated as a plain function that appends its result to the caller's
 * string. Rows with a menu number carry two such functions, one over a menu:: reader and one over
 * a standard reader, both ending in the same writer. Rows numbered 0 have nullptr in the first
 * place, so test that pointer before calling it. The helpers above the table adapt readers and
 * writers to the one-argument and two-argument shapes the template calls.
 */
#include "convert/conversions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/address.h"
#include "convert/carried_ipv4.h"
#include "convert/menu/menu_reading.h"
#include "convert/messages.h"
#include "convert/network.h"
#include "convert/reverse_dns.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"

namespace ipconv {
namespace {

// The shape of every conversion: `read` the text, then `write` the value,
// or pass `read`'s refusal on.
template <auto read, auto write>
std::optional<Refusal> readThenWrite(std::string_view text, std::string& out) {
  const auto value = read(text);
  if (!value) {
    // Returns before `write` runs, so a refused text leaves `out` as it was.
    return value.refusal();
  }
  write(out, value.value());
  // An empty optional means success here: the result is in `out`.
  return std::nullopt;
}

// ---- The standard readings that a conversion narrows or reinterprets.

// An IPv6 address in any spelling, and the IPv4 address that `carried`
// finds in it; `notCarrying` refuses one outside the block it looks in.
Result<Ipv4> readCarried(std::string_view text, std::optional<Ipv4> (*carried)(Ipv6),
                         std::string_view notCarrying) {
  // Parsing comes first, so a malformed text gets readIpv6's own refusal and `notCarrying` is kept
  // for well-formed addresses outside the block.
  const Result<Ipv6> address = readIpv6(text);
  if (!address) {
    return address.refusal();
  }
  if (const auto ipv4 = carried(address.value())) {
    return *ipv4;
  }
  return Refusal{notCarrying};
}

// readThenWrite calls its reader with the text alone, so this wrapper fixes the other two
// arguments of readCarried.
Result<Ipv4> readMapped(std::string_view text) {
  return readCarried(text, mappedIpv4, message::kNotMapped);
}

Result<Ipv4> readSixToFour(std::string_view text) {
  return readCarried(text, sixToFourIpv4, message::kNot6to4);
}

template <typename Value, int width, Result<Uint128> (*read)(std::string_view, int)>
Result<Value> readAs(std::string_view text) {
  // `width` goes to the reader as the bound on the value. The cast below drops higher bits without
  // a check, so a reader used here must refuse what does not fit in `width` bits.
  const Result<Uint128> bits = read(text, width);
  if (!bits) {
    return bits.refusal();
  }
  return Value{static_cast<decltype(Value::bits)>(bits.value())};
}

// Netmasks and their lengths are IPv4's: IPv6 writes prefix lengths only.
Result<int> readIpv4Length(std::string_view text) { return readPrefixLength(text, 32); }

// Refuses, besides what readIpv4 refuses, a mask whose ones have a gap,
// at the byte that holds the first one after the gap: "255.0.255.0" at 7;
// and an IPv6 text as a whole ("ffff:ff00::"), which readIpv4 would only
// find no digit in.
Result<int> readNetmask(std::string_view text) {
  // Tested before readIpv4, so that a text with a colon gets the message about IPv6 netmasks.
  if (text.find(':') != std::string_view::npos) {
    return Refusal{message::kIpv6Netmask};
  }
  const Result<Ipv4> mask = readIpv4(text);
  if (!mask) {
    return mask.refusal();
  }
  // The condition tests whether a length exists, not its value, so a length of 0 is returned like
  // any other.
  if (const auto length = maskLength(mask.value().bits, 32)) {
    return *length;
  }
  const int byte = strayMaskBit(mask.value().bits, 32) / 8;
  std::size_t at = 0;
  for (int dots = 0; dots < byte; ++at) {
    dots += text[at] == '.' ? 1 : 0;
  }
  return Refusal{message::kNotContiguous, at + 1};
}

// ---- Writers of the values' bits.

void appendIpv4Decimal(std::string& out, Ipv4 address) { appendDecimal(out, address.bits); }
void appendIpv6Decimal(std::string& out, Ipv6 address) { appendDecimal(out, address.bits); }
void appendIpv4Binary(std::string& out, Ipv4 address) { appendBinary(out, address.bits, 32); }
void appendIpv6Binary(std::string& out, Ipv6 address) { appendBinary(out, address.bits, 128); }

// ---- Writers of networks.

void appendNetworkRange(std::string& out, const Prefix& prefix) {
  appendRange(out, rangeOf(prefix));
}

void appendCoveringPrefixes(std::string& out, const Range& range) {
  // `out` may already hold text, so the separator depends on growth since this point, not on `out`
  // being empty. The first prefix gets no space before it and the last none after it.
  const std::size_t start = out.size();
  forEachPrefixOf(range, [&out, start](const Prefix& prefix) {
    if (out.size() > start) {
      out += ' ';
    }
    appendPrefix(out, prefix);
  });
}

void appendIpv4Netmask(std::string& out, int length) {
  // A 32-bit mask fits the narrower type: length 24 gives 255.255.255.0.
  appendDottedQuad(out, Ipv4{static_cast<std::uint32_t>(netmask(32, length))});
}

void appendLength(std::string& out, int length) {
  // Uint128 is unsigned, so `length` must not be negative.
  appendDecimal(out, static_cast<Uint128>(length));
}

}  // namespace

// clang-format off
const std::array<Conversion, kConversionCount> kConversions = {{
  {1, "ipv4-to-ipv6", "IPv4 to IPv4-mapped IPv6",
   readThenWrite<menu::readIpv4, appendMappedText>, readThenWrite<readIpv4, appendMappedText>},
  {2, "ipv6-to-ipv4", "IPv4-mapped IPv6 to IPv4",
   readThenWrite<menu::readMapped, appendDottedQuad>, readThenWrite<readMapped, appendDottedQuad>},
  {3, "ipv4-to-6to4", "IPv4 to 6to4 IPv6",
   readThenWrite<menu::readIpv4, appendSixToFourText>,
   readThenWrite<readIpv4, appendSixToFourText>},
  {4, "6to4-to-ipv4", "6to4 IPv6 to IPv4",
   readThenWrite<menu::readSixToFour, appendDottedQuad>,
   readThenWrite<readSixToFour, appendDottedQuad>},
  {5, "ipv4-to-decimal", "IPv4 to its 32-bit decimal value",
   readThenWrite<menu::readIpv4, appendIpv4Decimal>, readThenWrite<readIpv4, appendIpv4Decimal>},
  {6, "decimal-to-ipv4", "32-bit decimal value to IPv4",
   readThenWrite<menu::readDecimalValue, appendDottedQuad>,
   readThenWrite<readAs<Ipv4, 32, readNumber>, appendDottedQuad>},
  {7, "ipv6-to-decimal", "IPv6 to its 128-bit decimal value",
   readThenWrite<menu::readIpv6, appendIpv6Decimal>, readThenWrite<readIpv6, appendIpv6Decimal>},
  {8, "decimal-to-ipv6", "128-bit decimal value to IPv6",
   readThenWrite<menu::readBigInteger, appendFullIpv6>,
   readThenWrite<readAs<Ipv6, 128, readNumber>, appendFullIpv6>},
  {9, "ipv4-to-binary", "IPv4 to its 32-character binary text",
   readThenWrite<menu::readIpv4, appendIpv4Binary>, readThenWrite<readIpv4, appendIpv4Binary>},
  {10, "binary-to-ipv4", "32-character binary text to IPv4",
   readThenWrite<menu::readBinary32, appendDottedQuad>,
   readThenWrite<readAs<Ipv4, 32, readBinary>, appendDottedQuad>},
  {11, "ipv6-to-binary", "IPv6 to its 128-character binary text",
   readThenWrite<menu::readIpv6, appendIpv6Binary>, readThenWrite<readIpv6, appendIpv6Binary>},
  {12, "binary-to-ipv6", "128-character binary text to IPv6",
   readThenWrite<menu::readBinary128, appendFullIpv6>,
   readThenWrite<readAs<Ipv6, 128, readBinary>, appendFullIpv6>},
  {0, "cidr-to-range", "Prefix ADDRESS/LENGTH to its range FIRST-LAST", nullptr,
   readThenWrite<readPrefix, appendNetworkRange>},
  {0, "range-to-cidr", "Range FIRST-LAST to the fewest prefixes that cover it", nullptr,
   readThenWrite<readRange, appendCoveringPrefixes>},
  {0, "prefix-to-netmask", "IPv4 prefix length (0 to 32) to its netmask", nullptr,
   readThenWrite<readIpv4Length, appendIpv4Netmask>},
  {0, "netmask-to-prefix", "IPv4 netmask to its prefix length", nullptr,
   readThenWrite<readNetmask, appendLength>},
  {0, "ip-to-ptr", "Address or prefix to its reverse DNS name or zones", nullptr,
   readThenWrite<readAddressOrPrefix, appendPtrZones>},
  {0, "ptr-to-ip", "Reverse DNS name to its address", nullptr,
   readThenWrite<readPtrName, appendAddress>},
  {0, "ipv4-to-hex", "IPv4 to eight hex digits, as PXE file names use them", nullptr,
   readThenWrite<readIpv4, appendIpv4Hex>},
  {0, "hex-to-ipv4", "Eight hex digits to IPv4", nullptr,
   readThenWrite<readIpv4Hex, appendDottedQuad>},
}};
// clang-format on

const Conversion* findConversion(std::string_view name) {
  for (const Conversion& conversion : kConversions) {
    // Numbers are compared as text, so no parsing is needed and an overlong number simply fails to
    // match. The test for a positive number keeps "0" from finding the first row that has no menu
    // number.
    if (name == conversion.command ||
        (conversion.number > 0 && name == std::to_string(conversion.number))) {
      // Points into the table itself, so the caller must not free it.
      return &conversion;
    }
  }
  return nullptr;
}

}  // namespace ipconv
