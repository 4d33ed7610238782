#include <cstddef>
#include <regex>
#include <string>

#include "address_convert.h"

namespace ipconv {
namespace {

// No pattern below can match a text longer than 44 characters (the long
// mapped prefix plus three groups). Longer texts are turned away before the
// regex engine sees them: the outcome is the same, and a huge token then
// costs nothing and cannot drive the backtracking matcher deep.
constexpr std::size_t kLongestAddressText = 64;

// Each pattern is compiled once: building the IPv6 one costs far more than
// matching it.
bool matchesWhole(const std::regex& pattern, const std::string& text) {
  return text.size() <= kLongestAddressText && std::regex_match(text, pattern);
}

}  // namespace

bool isValidIpv4(const std::string& text) {
  static const std::regex pattern(
      R"(^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})$)",
      std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

bool isValidIpv6(const std::string& text) {
  static const std::regex pattern(
      R"(^(([0-9A-Fa-f]{1,4}:){7}([0-9A-Fa-f]{1,4}|:)|(([0-9A-Fa-f]{1,4}:){1,7}:)|(([0-9A-Fa-f]{1,4}:){1,6}:([0-9A-Fa-f]{1,4}))|(([0-9A-Fa-f]{1,4}:){1,5}(:[0-9A-Fa-f]{1,4}){1,2})|(([0-9A-Fa-f]{1,4}:){1,4}(:[0-9A-Fa-f]{1,4}){1,3})|(([0-9A-Fa-f]{1,4}:){1,3}(:[0-9A-Fa-f]{1,4}){1,4})|(([0-9A-Fa-f]{1,4}:){1,2}(:[0-9A-Fa-f]{1,4}){1,5})|(([0-9A-Fa-f]{1,4}:){1,1}(:[0-9A-Fa-f]{1,4}){1,6})|(:((:[0-9A-Fa-f]{1,4}){1,7}|:))|(:(:[0-9A-Fa-f]{1,4}){1,7})|((([0-9A-Fa-f]{1,4}:){1,4}:)?(([0-9]{1,3}\.){3}[0-9]{1,3})|(:(:[0-9A-Fa-f]{1,4}){0,7}:)|((:[0-9A-Fa-f]{1,4}){0,5}:(([0-9]{1,3}\.){3}[0-9]{1,3}))))$)",
      std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

bool isValidIpv4MappedIpv6(const std::string& text) {
  static const std::regex pattern(
      R"(^::ffff:(?:[0-9a-fA-F]{1,4}:){1,2}[0-9a-fA-F]{1,4}$|^0000:0000:0000:0000:0000:ffff:(?:[0-9a-fA-F]{1,4}:){1,2}[0-9a-fA-F]{1,4}$|^0:0:0:0:0:ffff:[0-9a-fA-F]{4}:[0-9a-fA-F]{4}$)",
      std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

bool isValid6to4Ipv6(const std::string& text) {
  static const std::regex pattern(R"(^2002:[0-9a-fA-F]{4}:[0-9a-fA-F]{4}:0:0:0:0:0$)",
                                  std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

}  // namespace ipconv
