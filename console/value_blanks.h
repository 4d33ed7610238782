// What is not part of a value of the command line: the blanks around it.
#ifndef IPCONV_CONSOLE_VALUE_BLANKS_H
#define IPCONV_CONSOLE_VALUE_BLANKS_H

#include <string_view>

namespace ipconv {

// Blanks around a value, and the CR of a CR LF line end, are not part of
// it: spaces, tabs, CR, VT and FF at either end.
constexpr bool isBlankAroundValue(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
// A value without the blanks around it. Inline, for it runs on every line
// of a filter; most lines have no blanks at either end and are taken as
// they are after a look at each.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlankAroundValue(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlankAroundValue(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_VALUE_BLANKS_H
