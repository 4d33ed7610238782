#include "convert/field_split.h"

#include <cstddef>
#include <cstdint>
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

// GCC and clang, for x86-64, MinGW and WebAssembly alike, all of them
// little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "words are read little-endian");

// Where the next delimiter at or after `from` stands, or line.size().
// Fields are short, a few bytes to a few dozen: eight bytes are looked at
// together, a word at a time, which beats both a call to memchr for each
// field and a branch on each byte.
std::size_t nextDelimiter(std::string_view line, std::size_t from, char delimiter) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighs = 0x8080808080808080U;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(delimiter);
  std::size_t at = from;
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + at, sizeof word);
    word ^= pattern;  // a zero byte where the delimiter stands
    const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
    if (zeros != 0) {
      // The lowest flagged byte is the first zero; bytes load little-endian.
      return at + static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8;
    }
  }
  for (; at < line.size(); ++at) {
    if (line[at] == delimiter) {
      return at;
    }
  }
  return line.size();
}

}  // namespace

std::optional<FieldSpan> fieldOf(std::string_view line, std::size_t number, char delimiter) {
  if (number == 0) {
    return std::nullopt;
  }
  if (delimiter == ' ') {
    return blankSeparated(line, number);
  }
  std::size_t begin = 0;
  for (std::size_t field = 1; field < number; ++field) {
    const std::size_t end = nextDelimiter(line, begin, delimiter);
    if (end == line.size()) {
      return std::nullopt;
    }
    begin = end + 1;
  }
  return FieldSpan{begin, nextDelimiter(line, begin, delimiter) - begin};
}

}  // namespace ipconv
