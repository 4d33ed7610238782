#include "convert/conversions.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/address.h"
#include "convert/menu_reading.h"
#include "convert/messages.h"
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
    return value.refusal();
  }
  write(out, value.value());
  return std::nullopt;
}

// ---- The standard readings that a conversion narrows or reinterprets.

// An IPv6 address in any spelling, and the IPv4 address that `carried`
// finds in it; `notCarrying` refuses one outside the block it looks in.
Result<Ipv4> readCarried(std::string_view text, std::optional<Ipv4> (*carried)(Ipv6),
                         std::string_view notCarrying) {
  const Result<Ipv6> address = readIpv6(text);
  if (!address) {
    return address.refusal();
  }
  if (const auto ipv4 = carried(address.value())) {
    return *ipv4;
  }
  return Refusal{notCarrying};
}

Result<Ipv4> readMapped(std::string_view text) {
  return readCarried(text, mappedIpv4, message::kNotMapped);
}

Result<Ipv4> readSixToFour(std::string_view text) {
  return readCarried(text, sixToFourIpv4, message::kNot6to4);
}

template <typename Value, int width, Result<Uint128> (*read)(std::string_view, int)>
Result<Value> readAs(std::string_view text) {
  const Result<Uint128> bits = read(text, width);
  if (!bits) {
    return bits.refusal();
  }
  return Value{static_cast<decltype(Value::bits)>(bits.value())};
}

// ---- Writers of the values' bits.

void appendIpv4Decimal(std::string& out, Ipv4 address) { appendDecimal(out, address.bits); }
void appendIpv6Decimal(std::string& out, Ipv6 address) { appendDecimal(out, address.bits); }
void appendIpv4Binary(std::string& out, Ipv4 address) { appendBinary(out, address.bits, 32); }
void appendIpv6Binary(std::string& out, Ipv6 address) { appendBinary(out, address.bits, 128); }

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
