/*
 * Skips leading blanks, then ends the entry at the comment or, with tags, at the next blank.
 */
#include "text/list_lines.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/value_blanks.h"

namespace ipconv {

std::optional<ListLine> readListLine(std::string_view line, ListTags tags) {
  std::size_t at = 0;
  while (at < line.size() && isBlankAroundValue(line[at])) {
    ++at;
  }
  if (at == line.size() || line[at] == '#') {
    return std::nullopt;
  }
  if (tags == ListTags::kNone) {
    // Without a '#', npos - at outruns the line and substr stops at its end.
    const std::string_view entry = trimmed(line.substr(at, line.find('#', at) - at));
    return ListLine{entry, at, {}};
  }
  std::size_t end = at;
  while (end < line.size() && !isBlankAroundValue(line[end])) {
    ++end;
  }
  // When end is line.size(), substr gives an empty tag rather than throwing.
  return ListLine{line.substr(at, end - at), at, trimmed(line.substr(end))};
}

}  // namespace ipconv
