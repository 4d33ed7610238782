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
// for each delimiter, for the first 64 of the `left` bytes from bytes on.
inline void mark(const char* bytes, std::size_t left, char delimiter, std::uint64_t& newlines,
                 std::uint64_t& delimiters) {
  // The block's last bytes are copied, so that no load reads past its
  // end; the bytes after them are no marks.
  char last[kSpan];
  if (left < kSpan) {
    std::memset(last, 0, sizeof last);
    std::memcpy(last, bytes, left);
    bytes = last;
  }
  newlines = 0;
  delimiters = 0;
#ifdef __SSE2__
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i separator = _mm_set1_epi8(delimiter);
  for (unsigned i = 0; i < kSpan / 16; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + i);
    newlines |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline))))
                << (16U * i);
    delimiters |= static_cast<std::uint64_t>(
                      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, separator))))
                  << (16U * i);
  }
#else
  for (std::size_t i = 0; i < kSpan; ++i) {
    newlines |= static_cast<std::uint64_t>(bytes[i] == '\n') << i;
    delimiters |= static_cast<std::uint64_t>(bytes[i] == delimiter) << i;
  }
#endif
  if (left < kSpan) {
    const std::uint64_t inside = (std::uint64_t{1} << left) - 1U;
    newlines &= inside;
    delimiters &= inside;
  }
}

// The line of the block that begins at `begin`: where it ends, and its
// field N. `marked` when the delimiter is found in the look at the line's
// bytes, not split in runs afterwards.
inline FieldLine lineAt(std::string_view block, std::size_t begin, std::size_t number,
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
    std::uint64_t newlines = 0;
    std::uint64_t delimiters = 0;
    mark(data + at, size - at, delimiter, newlines, delimiters);
    // The delimiters before the line's end, when it is here.
    delimiters = marked && !found ? delimiters & ((newlines & (0U - newlines)) - 1U) : 0;
    for (; delimiters != 0; delimiters &= delimiters - 1U) {
      const std::size_t where = at + static_cast<std::size_t>(__builtin_ctzll(delimiters));
      if (++passed == number) {
        fieldEnd = where;
        found = true;
        break;
      }
      fieldBegin = where + 1;
    }
    if (newlines != 0) {
      end = at + static_cast<std::size_t>(__builtin_ctzll(newlines));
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
  // Blanks split in runs, which a mark per byte does not tell; such a
  // field is found in each line once the line is.
  const bool marked = number > 0 && delimiter != ' ' && delimiter != '\n';
  for (std::size_t begin = 0; begin < block.size();) {
    const FieldLine line = field_marks::lineAt(block, begin, number, delimiter, marked);
    if (!visit(line)) {
      return;
    }
    begin = line.end + 1;
  }
}

}  // namespace ipconv

#endif  // IPCONV_TEXT_FIELD_SPLIT_H
