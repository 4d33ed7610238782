#include "text/field_split.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ipconv {
namespace {

// What splits a line into blank-separated fields: spaces and tabs alone,
// fewer than the blanks around a value. A CR, VT or FF stays in the field
// it touches, and the CR of a CR LF line end with the last field, whose
// value then leaves it out as a blank around it.
bool separatesFields(char c) { return c == ' ' || c == '\t'; }

std::optional<FieldSpan> blankSeparated(std::string_view line, std::size_t number) {
  std::size_t at = 0;
  for (std::size_t field = 1;; ++field) {
    while (at < line.size() && separatesFields(line[at])) {
      ++at;
    }
    if (at == line.size()) {
      return std::nullopt;
    }
    const std::size_t begin = at;
    while (at < line.size() && !separatesFields(line[at])) {
      ++at;
    }
    if (field == number) {
      return FieldSpan{begin, at - begin};
    }
  }
}

}  // namespace

namespace field_marks {

Marks markShort(const char* bytes, std::size_t left, char delimiter) {
  char last[kSpan] = {};
  std::memcpy(last, bytes, left);
  const Marks marks = markWhole(last, delimiter);
  const std::uint64_t inside = (std::uint64_t{1} << left) - 1U;
  return Marks{marks.newlines & inside, marks.delimiters & inside};
}

#ifdef IPCONV_FIELDS_AVX2
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  // An int from GCC, a bool from clang.
  return static_cast<bool>(__builtin_cpu_supports("avx2"));
}();
#endif

}  // namespace field_marks

std::optional<FieldSpan> fieldOf(std::string_view line, std::size_t number, char delimiter) {
  if (number == 0) {
    return std::nullopt;
  }
  if (delimiter == ' ') {
    return blankSeparated(line, number);
  }
  // One pass over the line, sixteen bytes at a time: every delimiter
  // that a block holds is taken from one mask, the one before the field
  // marking its start and the next its end. Fields are a few bytes to a
  // few dozen, too short for a call to memchr for each to pay.
  std::size_t begin = 0;
  std::size_t passed = 0;  // delimiters so far
  std::size_t at = 0;
#ifdef __SSE2__
  const __m128i pattern = _mm_set1_epi8(delimiter);
  for (; at + 16 <= line.size(); at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
    for (; found != 0; found &= found - 1) {
      const std::size_t where = at + static_cast<std::size_t>(__builtin_ctz(found));
      if (++passed == number) {
        return FieldSpan{begin, where - begin};
      }
      begin = where + 1;
    }
  }
#endif
  for (; at < line.size(); ++at) {
    if (line[at] == delimiter) {
      if (++passed == number) {
        return FieldSpan{begin, at - begin};
      }
      begin = at + 1;
    }
  }
  if (passed + 1 < number) {
    return std::nullopt;
  }
  return FieldSpan{begin, line.size() - begin};
}

}  // namespace ipconv
