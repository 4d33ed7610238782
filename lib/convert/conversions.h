// The conversions, each described once. The menu and the command line are
// two faces over this table: the menu reads a token by the menu's rules
// (`menu`), the command line by the standard ones (`standard`); both write
// the same result text. The menu's own words (its lines, prompts and
// labels) live with the menu.
#ifndef IPCONV_CONVERT_CONVERSIONS_H
#define IPCONV_CONVERT_CONVERSIONS_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "address/address.h"
#include "address/result.h"

namespace ipconv {

// Reads `text` and appends the result to `out`; or refuses it, and then
// appends nothing.
using ConvertFn = std::optional<Refusal> (*)(std::string_view text, std::string& out);

// For a conversion whose result can be placed in a network that the user
// names (mac-to-ipv6 --prefix 2001:db8::/64): how the network is read,
// and the conversion into it.
struct PrefixOption {
  Result<Prefix> (*read)(std::string_view text);
  std::optional<Refusal> (*convert)(std::string_view text, const Prefix& prefix, std::string& out);
};

struct Conversion {
  int number;                                  // its menu number; 0 for one not in the menu
  std::string_view command;                    // "ipv4-to-ipv6"
  std::string_view description;                // "IPv4 to IPv4-mapped IPv6"
  ConvertFn menu;                              // the menu's reading; nullptr when not in the menu
  ConvertFn standard;                          // the standard reading
  const PrefixOption* prefixOption = nullptr;  // --prefix, for the few that take it
};

// The twelve menu conversions first, in menu order (kConversions[i].number
// is i + 1), then those of the command line alone.
inline constexpr std::size_t kMenuConversionCount = 12;
inline constexpr std::size_t kConversionCount = 22;
extern const std::array<Conversion, kConversionCount> kConversions;

// The conversion named by its command name or its menu number ("5"), or
// nullptr. Numbers are plain decimal digits, so "05" and "+5" name nothing.
const Conversion* findConversion(std::string_view name);

}  // namespace ipconv

#endif  // IPCONV_CONVERT_CONVERSIONS_H
