// The twelve conversions, each described once. The menu and the command
// line are two faces over this table: the menu prints `menuLine`, asks
// with `prompt` and answers with `label`; the command line takes `command`
// or the menu number. Both call `convert` on the token as it was typed.
#ifndef IPCONV_CONVERT_CONVERSIONS_H
#define IPCONV_CONVERT_CONVERSIONS_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/result.h"

namespace ipconv {

struct Conversion {
  int number;                       // its menu number, 1 to 12
  std::string_view menuLine;        // "1. IPv4 to IPv6"
  std::string_view command;         // "ipv4-to-ipv6"
  std::string_view prompt;          // printed before the token is read
  std::string_view label;           // printed before the result
  std::string_view outOfRangeLine;  // what the menu prints for an out-of-range
                                    // refusal; empty where none can occur
  Result<std::string> (*convert)(std::string_view token);  // the result text
};

inline constexpr std::size_t kConversionCount = 12;

// In menu order: kConversions[i].number is i + 1.
extern const std::array<Conversion, kConversionCount> kConversions;

// The menu's last entry, after the conversions.
inline constexpr int kExitNumber = static_cast<int>(kConversionCount) + 1;

// The conversion named by its command name or its menu number ("5"), or
// nullptr. Numbers are plain decimal digits, so "05" and "+5" name nothing.
const Conversion* findConversion(std::string_view name);

}  // namespace ipconv

#endif  // IPCONV_CONVERT_CONVERSIONS_H
