// What is not part of a value, wherever one is read (an argument, a line
// of input or of a list, a cell, the page's boxes): the blanks around it.
#ifndef IPCONV_TEXT_VALUE_BLANKS_H
#define IPCONV_TEXT_VALUE_BLANKS_H

#include <string_view>

namespace ipconv {

// Spaces, tabs, CR, VT and FF at either end, the CR of a CR LF line end
// among them. A newline is none: a line has none left in it, and an
// argument with one in it is no value that was meant.
constexpr bool isBlankAroundValue(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A value without the blanks around it. Inline, for it runs on every line
// of a filter and every character of a list; most lines have no blanks at
// either end and are taken as they are after a look at each.
constexpr std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlankAroundValue(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlankAroundValue(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace ipconv

#endif  // IPCONV_TEXT_VALUE_BLANKS_H
