// The four address forms as regular expressions, matched by std::regex:
// the definition that the hand-written checks in convert/patterns.cpp must
// agree with, text for text. Used by the pattern tests and the fuzzer.
#pragma once

#include <string>

namespace ipconv::reference {

bool matchesIpv4(const std::string& text);
bool matchesIpv6(const std::string& text);
bool matchesIpv4MappedIpv6(const std::string& text);
bool matches6to4Ipv6(const std::string& text);

}  // namespace ipconv::reference
