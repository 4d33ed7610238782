// The menu's twelve conversions and its readings under the names the tests
// have always called them by, each built from the library's menu reading
// and writers, so that the tables of cases hold the menu's behaviour as
// they did: a refused text gives exactly the menu's message.
#ifndef IPCONV_TESTS_SUPPORT_MENU_CONVERSIONS_H
#define IPCONV_TESTS_SUPPORT_MENU_CONVERSIONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "convert/conversions.h"
#include "convert/menu/menu_messages.h"
#include "convert/menu/menu_reading.h"

namespace ipconv::test {

using menu::isValid6to4Ipv6;
using menu::isValidIpv4;
using menu::isValidIpv4MappedIpv6;
using menu::isValidIpv6;

// A number that no address has: entries 6 and 8 answer it with a line of
// their own.
inline bool isOutOfRange(const Refusal& refusal) {
  return refusal.message == menu::message::kRange32 || refusal.message == menu::message::kRange128;
}

// The menu's conversion of entry `number` through the table.
inline Result<std::string> menuConversion(int number, std::string_view text) {
  std::string out;
  if (const auto refusal = kConversions.at(static_cast<std::size_t>(number - 1)).menu(text, out)) {
    return *refusal;
  }
  return out;
}

inline Result<std::string> ipv4ToIpv6(std::string_view text) { return menuConversion(1, text); }
inline Result<std::string> ipv6ToIpv4(std::string_view text) { return menuConversion(2, text); }
inline Result<std::string> ipv4To6to4(std::string_view text) { return menuConversion(3, text); }
inline Result<std::string> ipv6ToIpv4From6to4(std::string_view text) {
  return menuConversion(4, text);
}
inline Result<std::string> ipv4ToBinary(std::string_view text) { return menuConversion(9, text); }
inline Result<std::string> binaryToIpv4(std::string_view text) { return menuConversion(10, text); }
inline Result<std::string> ipv6ToBinary(std::string_view text) { return menuConversion(11, text); }
inline Result<std::string> binaryToIpv6(std::string_view text) { return menuConversion(12, text); }

// The value read at an entry, passed on as its bits, or the refusal.
template <typename Value>
Result<decltype(Value::bits)> bitsOf(const Result<Value>& read) {
  if (!read) {
    return read.refusal();
  }
  return read.value().bits;
}

inline Result<std::uint32_t> ipv4ToDecimal(std::string_view text) {
  return bitsOf(menu::readIpv4(text));
}
inline Result<std::uint32_t> readDecimalValue(std::string_view token) {
  return bitsOf(menu::readDecimalValue(token));
}
inline Result<Uint128> ipv6ToDecimal(std::string_view text) { return bitsOf(menu::readIpv6(text)); }
inline Result<Uint128> readBigInteger(std::string_view token) {
  return bitsOf(menu::readBigInteger(token));
}

inline Result<Ipv6Groups> readIpv6Groups(std::string_view text) {
  const Result<Ipv6> address = menu::readIpv6(text);
  if (!address) {
    return address.refusal();
  }
  return address.value().groups();
}

inline std::string decimalToIpv4(std::uint32_t value) {
  return textOf(appendDottedQuad, Ipv4{value});
}
inline std::string decimalToIpv6(Uint128 value) { return textOf(appendFullIpv6, Ipv6{value}); }
inline std::string decimalText(Uint128 value) { return textOf(appendDecimal, value); }
inline std::string fullIpv6Text(const Ipv6Groups& groups) {
  return textOf(appendFullIpv6, Ipv6::fromGroups(groups));
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_MENU_CONVERSIONS_H
