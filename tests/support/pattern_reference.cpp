/*
 * Each check holds its own expression, compiled on the first call and kept for later ones, since
 * compiling costs far more than a short match. All of them answer through matchesWhole, which
 * applies the length limit before the engine runs.
 */
#include "support/pattern_reference.h"

#include <cstddef>
#include <regex>
#include <string_view>

namespace ipconv::test {
namespace {

// No pattern matches a text longer than 44 characters. Longer texts are
// answered without the engine, whose recursive matcher could otherwise
// run out of stack on a long text from the fuzzer.
constexpr std::size_t kLongestMatch = 44;

// The limit comes from the longest mapped form: 30 characters of prefix, two groups of five with
// their colons, and a last group of four make 44.
bool matchesWhole(const std::regex& pattern, std::string_view text) {
  return text.size() <= kLongestMatch && std::regex_match(text.begin(), text.end(), pattern);
}

}  // namespace

// Leading zeros pass within three digits: 007 matches an octet, 256 and 0001 do not.
bool matchesIpv4(std::string_view text) {
  static const std::regex pattern(
      R"(^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9]{1,2})$)",
      std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

// Where '::' stands between groups, the most allowed before and after it add up to seven. 1::8
// matches the alternative with up to six before and one after.
bool matchesIpv6(std::string_view text) {
  static const std::regex pattern(
      R"(^(([0-9A-Fa-f]{1,4}:){7}([0-9A-Fa-f]{1,4}|:)|(([0-9A-Fa-f]{1,4}:){1,7}:)|(([0-9A-Fa-f]{1,4}:){1,6}:([0-9A-Fa-f]{1,4}))|(([0-9A-Fa-f]{1,4}:){1,5}(:[0-9A-Fa-f]{1,4}){1,2})|(([0-9A-Fa-f]{1,4}:){1,4}(:[0-9A-Fa-f]{1,4}){1,3})|(([0-9A-Fa-f]{1,4}:){1,3}(:[0-9A-Fa-f]{1,4}){1,4})|(([0-9A-Fa-f]{1,4}:){1,2}(:[0-9A-Fa-f]{1,4}){1,5})|(([0-9A-Fa-f]{1,4}:){1,1}(:[0-9A-Fa-f]{1,4}){1,6})|(:((:[0-9A-Fa-f]{1,4}){1,7}|:))|(:(:[0-9A-Fa-f]{1,4}){1,7})|((([0-9A-Fa-f]{1,4}:){1,4}:)?(([0-9]{1,3}\.){3}[0-9]{1,3})|(:(:[0-9A-Fa-f]{1,4}){0,7}:)|((:[0-9A-Fa-f]{1,4}){0,5}:(([0-9]{1,3}\.){3}[0-9]{1,3}))))$)",
      std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

// The ffff must be lower case, while the groups after it take either case.
bool matchesIpv4MappedIpv6(std::string_view text) {
  static const std::regex pattern(
      R"(^::ffff:(?:[0-9a-fA-F]{1,4}:){1,2}[0-9a-fA-F]{1,4}$|^0000:0000:0000:0000:0000:ffff:(?:[0-9a-fA-F]{1,4}:){1,2}[0-9a-fA-F]{1,4}$|^0:0:0:0:0:ffff:[0-9a-fA-F]{4}:[0-9a-fA-F]{4}$)",
      std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

// Nothing may be shortened: 2002:c0a8:0101:0:0:0:0:0 matches, 2002:c0a8:0101:: does not.
bool matches6to4Ipv6(std::string_view text) {
  static const std::regex pattern(R"(^2002:[0-9a-fA-F]{4}:[0-9a-fA-F]{4}:0:0:0:0:0$)",
                                  std::regex::ECMAScript);
  return matchesWhole(pattern, text);
}

}  // namespace ipconv::test
