#include "convert/conversions.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/address_convert.h"
#include "convert_detail.h"

namespace ipconv {
namespace {

std::string uint32Text(std::uint32_t value) { return std::to_string(value); }

constexpr std::string_view kEnterIpv4 = "Enter IPv4 address: ";
constexpr std::string_view kEnterIpv6 = "Enter IPv6 address: ";
constexpr std::string_view kEnterDecimal = "Enter Decimal value: ";

}  // namespace

// clang-format off
const std::array<Conversion, kConversionCount> kConversions = {{
  {1, "1. IPv4 to IPv6", "ipv4-to-ipv6",
   kEnterIpv4, "Converted to IPv6: ", "", ipv4ToIpv6},
  {2, "2. IPv6 to IPv4", "ipv6-to-ipv4",
   kEnterIpv6, "Converted back to IPv4: ", "", ipv6ToIpv4},
  {3, "3. IPv4 to 6to4 IPv6", "ipv4-to-6to4",
   kEnterIpv4, "Converted to 6to4 IPv6: ", "", ipv4To6to4},
  {4, "4. 6to4 IPv6 to IPv4", "6to4-to-ipv4",
   "Enter 6to4 IPv6 address: ", "Converted back to IPv4: ", "", ipv6ToIpv4From6to4},
  {5, "5. IPv4 to Decimal", "ipv4-to-decimal",
   kEnterIpv4, "Converted to Decimal: ", "", detail::readThenWrite<ipv4ToDecimal, uint32Text>},
  {6, "6. Decimal to IPv4", "decimal-to-ipv4",
   kEnterDecimal, "Converted to IPv4: ",
   "Error: Decimal value must be between 0 and 4294967295",
   detail::readThenWrite<readDecimalValue, decimalToIpv4>},
  {7, "7. IPv6 to Decimal", "ipv6-to-decimal",
   kEnterIpv6, "Converted to Decimal: ", "", detail::readThenWrite<ipv6ToDecimal, decimalText>},
  {8, "8. Decimal to IPv6", "decimal-to-ipv6",
   kEnterDecimal, "Converted to IPv6: ",
   "Error: Decimal value is out of range for IPv6 conversion",
   detail::readThenWrite<readBigInteger, decimalToIpv6>},
  {9, "9. IPv4 to Binary", "ipv4-to-binary",
   kEnterIpv4, "Converted to Binary: ", "", ipv4ToBinary},
  {10, "10. Binary to IPv4", "binary-to-ipv4",
   "Enter Binary string (32 bits): ", "Converted to IPv4: ", "", binaryToIpv4},
  {11, "11. IPv6 to Binary", "ipv6-to-binary",
   kEnterIpv6, "Converted to Binary: ", "", ipv6ToBinary},
  {12, "12. Binary to IPv6", "binary-to-ipv6",
   "Enter Binary string (128 bits): ", "Converted to IPv6: ", "", binaryToIpv6},
}};
// clang-format on

const Conversion* findConversion(std::string_view name) {
  for (const Conversion& conversion : kConversions) {
    if (name == conversion.command || name == std::to_string(conversion.number)) {
      return &conversion;
    }
  }
  return nullptr;
}

}  // namespace ipconv
