#include "text/list_lines.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace ipconv {
namespace {

// ' ', '\t', '\n', '\v', '\f' or '\r', compared rather than looked up, as
// every character of a list of a million lines comes through here.
constexpr bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::optional<ListLine> readListLine(std::string_view line, ListTags tags) {
  std::size_t at = 0;
  while (at < line.size() && isBlank(line[at])) {
    ++at;
  }
  if (at == line.size() || line[at] == '#') {
    return std::nullopt;
  }
  if (tags == ListTags::kNone) {
    const std::string_view entry = trimmedBlanks(line.substr(at, line.find('#', at) - at));
    return ListLine{entry, at, {}};
  }
  std::size_t end = at;
  while (end < line.size() && !isBlank(line[end])) {
    ++end;
  }
  return ListLine{line.substr(at, end - at), at, trimmedBlanks(line.substr(end))};
}

}  // namespace ipconv
