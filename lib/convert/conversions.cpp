// The table of conversions: each row joins a reader to a writer, with no
// more glue than a width or a reinterpretation of bits. The readers and
// writers themselves live in the files named for what they read or write.
#include "convert/conversions.h"

#include <optional>
#include <string>
#include <string_view>

#include "address/address.h"
#include "address/mac.h"
#include "address/reverse_dns.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "convert/menu/menu_reading.h"

namespace ipconv {
namespace {

// The shape of every conversion: `read` the text, then `write` the value,
// or pass `read`'s refusal on.
template <auto read, auto write>
std::optional<Refusal> readThenWrite(std::string_view text, std::string& out) {
  const auto value = read(text);
  if (!value) {
    return value.refusal();
  }
  write(out, value.value());
  return std::nullopt;
}

// A number or binary text of `width` bits, read as the address it is.
template <typename Value, int width, Result<Uint128> (*read)(std::string_view, int)>
Result<Value> readAs(std::string_view text) {
  const Result<Uint128> bits = read(text, width);
  if (!bits) {
    return bits.refusal();
  }
  return Value{static_cast<decltype(Value::bits)>(bits.value())};
}

// Netmasks and their lengths are IPv4's: IPv6 writes prefix lengths only.
// The length may come with its slash (/24), as it is often written.
Result<int> readIpv4Length(std::string_view text) { return readSlashedLength(text, 32); }

// A MAC's stateless address: link-local by default, or in the /64 the
// user names.
Result<Ipv6> readMacLinkLocal(std::string_view text) {
  const Result<Mac> mac = readMac(text);
  if (!mac) {
    return mac.refusal();
  }
  return linkLocalOf(mac.value());
}

std::optional<Refusal> macInPrefix(std::string_view text, const Prefix& prefix, std::string& out) {
  const Result<Mac> mac = readMac(text);
  if (!mac) {
    return mac.refusal();
  }
  const Result<Ipv6> address = addressOf(prefix, mac.value());
  if (!address) {
    return address.refusal();
  }
  appendShortIpv6(out, address.value());
  return std::nullopt;
}

constexpr PrefixOption kMacPrefix = {readSlash64, macInPrefix};

}  // namespace

// clang-format off
const std::array<Conversion, kConversionCount> kConversions = {{
  {1, "ipv4-to-ipv6", "IPv4 to IPv4-mapped IPv6",
   readThenWrite<menu::readIpv4, appendMappedText>, readThenWrite<readIpv4, appendMappedText>},
  {2, "ipv6-to-ipv4", "IPv4-mapped IPv6 to IPv4",
   readThenWrite<menu::readMapped, appendDottedQuad>,
   readThenWrite<readMappedIpv4, appendDottedQuad>},
  {3, "ipv4-to-6to4", "IPv4 to 6to4 IPv6",
   readThenWrite<menu::readIpv4, appendSixToFourText>,
   readThenWrite<readIpv4, appendSixToFourText>},
  {4, "6to4-to-ipv4", "6to4 IPv6 to IPv4",
   readThenWrite<menu::readSixToFour, appendDottedQuad>,
   readThenWrite<readSixToFourIpv4, appendDottedQuad>},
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
   readThenWrite<readPrefix, appendPrefixRange>},
  {0, "range-to-cidr", "Range FIRST-LAST to the fewest prefixes that cover it", nullptr,
   readThenWrite<readRange, appendCoveringPrefixes>},
  {0, "prefix-to-netmask", "IPv4 prefix length (0 to 32) to its netmask", nullptr,
   readThenWrite<readIpv4Length, appendIpv4Netmask>},
  {0, "netmask-to-prefix", "IPv4 netmask to its prefix length", nullptr,
   readThenWrite<readNetmask, appendPrefixLength>},
  {0, "ip-to-ptr", "Address or prefix to its reverse DNS name or zones", nullptr,
   readThenWrite<readAddressOrPrefix, appendPtrZones>},
  {0, "ptr-to-ip", "Reverse DNS name to its address", nullptr,
   readThenWrite<readPtrName, appendAddress>},
  {0, "ipv4-to-hex", "IPv4 to eight hex digits, as PXE file names use them", nullptr,
   readThenWrite<readIpv4, appendIpv4Hex>},
  {0, "hex-to-ipv4", "Eight hex digits to IPv4", nullptr,
   readThenWrite<readIpv4Hex, appendDottedQuad>},
  {0, "mac-to-ipv6", "MAC to its link-local IPv6 (or in --prefix P/64)", nullptr,
   readThenWrite<readMacLinkLocal, appendShortIpv6>, &kMacPrefix},
  {0, "ipv6-to-mac", "IPv6 with a modified EUI-64 identifier to its MAC", nullptr,
   readThenWrite<readEui64Mac, appendMac>},
}};
// clang-format on

const Conversion* findConversion(std::string_view name) {
  for (const Conversion& conversion : kConversions) {
    if (name == conversion.command ||
        (conversion.number > 0 && name == std::to_string(conversion.number))) {
      return &conversion;
    }
  }
  return nullptr;
}

}  // namespace ipconv
