#include "convert/field_split.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace ipconv {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<FieldSpan> blankSeparated(std::string_view line, std::size_t number) {
  std::size_t at = 0;
  for (std::size_t field = 1;; ++field) {
    while (at < line.size() && isBlank(line[at])) {
      ++at;
    }
    if (at == line.size()) {
      return std::nullopt;
    }
    const std::size_t begin = at;
    while (at < line.size() && !isBlank(line[at])) {
      ++at;
    }
    if (field == number) {
      return FieldSpan{begin, at - begin};
    }
  }
}

}  // namespace

std::optional<FieldSpan> fieldOf(std::string_view line, std::size_t number, char delimiter) {
  if (number == 0) {
    return std::nullopt;
  }
  if (delimiter == ' ') {
    return blankSeparated(line, number);
  }
  // memchr finds the delimiters, since only field N's two ends matter.
  std::size_t begin = 0;
  for (std::size_t field = 1; field < number; ++field) {
    if (begin >= line.size()) {
      return std::nullopt;
    }
    const void* found = std::memchr(line.data() + begin, delimiter, line.size() - begin);
    if (found == nullptr) {
      return std::nullopt;
    }
    begin = static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) + 1;
  }
  const std::size_t end = line.find(delimiter, begin);
  return FieldSpan{begin, (end == std::string_view::npos ? line.size() : end) - begin};
}

}  // namespace ipconv
