// The four address forms as regular expressions, matched by std::regex:
// the definition that the menu's hand-written checks
// (convert/menu/menu_reading.cpp and menu_ipv6.cpp) must agree with, text
// for text. The pattern tests and the conversions fuzzer compare the two;
// the benchmarks time the IPv6 expression beside the check that replaced
// it.
#ifndef IPCONV_TESTS_SUPPORT_PATTERN_REFERENCE_H
#define IPCONV_TESTS_SUPPORT_PATTERN_REFERENCE_H

#include <string_view>

namespace ipconv::test {

bool matchesIpv4(std::string_view text);
bool matchesIpv6(std::string_view text);
bool matchesIpv4MappedIpv6(std::string_view text);
bool matches6to4Ipv6(std::string_view text);

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_PATTERN_REFERENCE_H
