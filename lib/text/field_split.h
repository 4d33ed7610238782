// One field of a line, for commands that look at (or replace) only field
// N of each line and pass every other byte through as it was.
//
// A delimiter other than a space splits as cut -d does: every delimiter
// byte ends a field, so two in a row hold an empty field between them; so
// does a tab, since the rows of tab-separated tables hold empty fields
// between two tabs. A space splits as awk does by default: fields are
// separated by runs of spaces and tabs, and blanks at the start of the
// line come before the first field rather than making an empty one.
#ifndef IPCONV_TEXT_FIELD_SPLIT_H
#define IPCONV_TEXT_FIELD_SPLIT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#include <immintrin.h>
#endif

namespace ipconv {

// line.substr(offset, length) is the field.
struct FieldSpan {
  std::size_t offset = 0;
  std::size_t length = 0;

  friend bool operator==(const FieldSpan& a, const FieldSpan& b) {
    return a.offset == b.offset && a.length == b.length;
  }
};

// Field `number` (1-based) of the line, or nullopt when the line has fewer
// fields, or `number` is 0.
std::optional<FieldSpan> fieldOf(std::string_view line, std::size_t number, char delimiter);

// One line of a block and its field N, by offsets in the block.
struct FieldLine {
  std::size_t begin = 0;  // the line is block.substr(begin, end - begin)
  std::size_t end = 0;    // its newline, or the end of the block
  std::optional<FieldSpan> field;
};

namespace field_marks {

constexpr std::size_t kSpan = 64;

// Bit i of `newlines` for each newline at bytes[i] and of `delimiters`
// for each delimiter, over kSpan bytes.
struct Marks {
  std::uint64_t newlines = 0;
  std::uint64_t delimiters = 0;
};

// The kSpan bytes from `bytes` on.
inline Marks markWhole(const char* bytes, char delimiter) {
  Marks marks;
#ifdef __SSE2__
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i separator = _mm_set1_epi8(delimiter);
  for (unsigned i = 0; i < kSpan / 16; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + i);
    marks.newlines |= static_cast<std::uint64_t>(
                          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline))))
                      << (16U * i);
    marks.delimiters |= static_cast<std::uint64_t>(static_cast<unsigned>(
                            _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, separator))))
                        << (16U * i);
  }
#else
  for (std::size_t i = 0; i < kSpan; ++i) {
    marks.newlines |= static_cast<std::uint64_t>(bytes[i] == '\n') << i;
    marks.delimiters |= static_cast<std::uint64_t>(bytes[i] == delimiter) << i;
  }
#endif
  return marks;
}

// The `left` bytes (fewer than kSpan) from `bytes` on that end a block
// shorter than kSpan, copied so that no load reads past its end.
Marks markShort(const char* bytes, std::size_t left, char delimiter);

// The bytes of the block from `at` on, kSpan of them or as many as are
// left; the bytes after the block's end are no marks. A block's last
// bytes are the last kSpan of the block, moved down: no copy, no load
// past its end. `kLong` when the block holds kSpan bytes or more.
template <Marks (*whole)(const char*, char), bool kLong>
inline Marks markAt(const char* data, std::size_t size, std::size_t at, char delimiter) {
  const std::size_t left = size - at;
  if (left >= kSpan) {
    return whole(data + at, delimiter);
  }
  if (!kLong && size < kSpan) {
    return markShort(data + at, left, delimiter);
  }
  const Marks last = whole(data + size - kSpan, delimiter);
  const auto before = static_cast<unsigned>(kSpan - left);
  return Marks{last.newlines >> before, last.delimiters >> before};
}

// The line of the block that begins at `begin`: where it ends, and its
// field N. `marked` when the delimiter is found in the look at the line's
// bytes, not split in runs afterwards.
template <Marks (*whole)(const char*, char), bool kLong>
inline FieldLine lineWith(std::string_view block, std::size_t begin, std::size_t number,
                          char delimiter, bool marked) {
  const char* const data = block.data();
  const std::size_t size = block.size();
  // Kept in locals, in registers, and given to the line once.
  std::size_t end = size;
  std::size_t passed = 0;  // delimiters of the line so far
  std::size_t fieldBegin = begin;
  std::size_t fieldEnd = 0;
  bool found = false;
  for (std::size_t at = begin;; at += kSpan) {
    const Marks marks = markAt<whole, kLong>(data, size, at, delimiter);
    // The delimiters before the line's end, when it is here.
    std::uint64_t delimiters =
        marked && !found ? marks.delimiters & ((marks.newlines & (0U - marks.newlines)) - 1U) : 0;
    for (; delimiters != 0; delimiters &= delimiters - 1U) {
      const std::size_t where = at + static_cast<std::size_t>(__builtin_ctzll(delimiters));
      if (++passed == number) {
        fieldEnd = where;
        found = true;
        break;
      }
      fieldBegin = where + 1;
    }
    if (marks.newlines != 0) {
      end = at + static_cast<std::size_t>(__builtin_ctzll(marks.newlines));
      break;
    }
    if (size - at <= kSpan) {
      break;
    }
  }
  FieldLine line{begin, end, std::nullopt};
  if (!marked) {
    if (const auto blankField = fieldOf(block.substr(begin, end - begin), number, delimiter)) {
      line.field = FieldSpan{begin + blankField->offset, blankField->length};
    }
  } else if (found) {
    line.field = FieldSpan{fieldBegin, fieldEnd - fieldBegin};
  } else if (passed + 1 == number) {
    line.field = FieldSpan{fieldBegin, end - fieldBegin};
  }
  return line;
}

// visit(line) for each line of the block, each found by lineWith() with
// the look `whole`; stops when visit returns false.
template <Marks (*whole)(const char*, char), bool kLong, typename Visit>
inline void walkLines(std::string_view block, std::size_t number, char delimiter, bool marked,
                      Visit& visit) {
  for (std::size_t begin = 0; begin < block.size();) {
    const FieldLine line = lineWith<whole, kLong>(block, begin, number, delimiter, marked);
    if (!visit(line)) {
      return;
    }
    begin = line.end + 1;
  }
}

// Whether field N is found in the marks of its line's bytes: a delimiter
// other than a blank, which splits in runs that a mark per byte does not
// tell, and than the newline, which ends the line.
constexpr bool marksFields(std::size_t number, char delimiter) {
  return number > 0 && delimiter != ' ' && delimiter != '\n';
}

// AVX2 takes 64 bytes in two loads and four compares where SSE2 takes
// four and eight, and is chosen when the processor says it has it. Its
// look is compiled for that machine alone, inlined only into a caller
// that is too (see forEachFieldLineAvx2). Not on Windows, where GCC keeps
// 32-byte values on a stack that it cannot align to 32.
// IPCONV_FIELDS_NO_AVX2 holds a build to SSE2.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(_WIN32) && !defined(IPCONV_FIELDS_NO_AVX2)
#define IPCONV_FIELDS_AVX2 1

__attribute__((target("avx2"))) inline Marks markWholeAvx2(const char* bytes, char delimiter) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i separator = _mm256_set1_epi8(delimiter);
  const auto lowNewlines =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)));
  const auto highNewlines =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)));
  const auto lowDelimiters =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, separator)));
  const auto highDelimiters =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, separator)));
  return Marks{lowNewlines | (std::uint64_t{highNewlines} << 32U),
               lowDelimiters | (std::uint64_t{highDelimiters} << 32U)};
}

// Whether this processor has AVX2, asked once.
extern const bool kHasAvx2;
#endif

}  // namespace field_marks

// visit(line) for each line of a block (each ended by a newline, the last
// perhaps by the end of the block) and its field N, as fieldOf() gives
// it, until visit returns false. Each line is looked at from its start,
// its newlines and delimiters marked 64 bytes at a time, so that the end
// of a line of a table and the delimiters before it come from one look.
// Field 0 is no field; the lines are still found. A template, so that
// the visit is inlined into the loop.
template <typename Visit>
void forEachFieldLine(std::string_view block, std::size_t number, char delimiter, Visit visit) {
  // A field split by blanks is found in each line once the line is.
  // SSE2's look (a plain loop without SSE2), inlined into the walk on any
  // machine.
  field_marks::walkLines<field_marks::markWhole, false>(
      block, number, delimiter, field_marks::marksFields(number, delimiter), visit);
}

#ifdef IPCONV_FIELDS_AVX2
// forEachFieldLine() with AVX2's look, for a block of kSpan bytes or more
// whose fields marksFields(), on a processor that kHasAvx2. Its caller is
// compiled for AVX2 and inlines all it calls, the look through the
// template with it, so that the walk is one loop as forEachFieldLine's
// is: __attribute__((target("avx2"), flatten)).
template <typename Visit>
inline void forEachFieldLineAvx2(std::string_view block, std::size_t number, char delimiter,
                                 Visit visit) {
  field_marks::walkLines<field_marks::markWholeAvx2, true>(block, number, delimiter, true, visit);
}
#endif

}  // namespace ipconv

#endif  // IPCONV_TEXT_FIELD_SPLIT_H
