// One field of a line, for commands that look at (or replace) only field
// N of each line and pass every other byte through as it was.
//
// A delimiter other than a space splits as cut -d does: every delimiter
// byte ends a field, so two in a row hold an empty field between them; so
// does a tab, since the rows of tab-separated tables hold empty fields
// between two tabs. A space splits as awk does by default: fields are
// separated by runs of spaces and tabs, and blanks at the start of the
// line come before the first field rather than making an empty one.
#ifndef IPCONV_CONVERT_FIELD_SPLIT_H
#define IPCONV_CONVERT_FIELD_SPLIT_H

#include <cstddef>
#include <optional>
#include <string_view>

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

}  // namespace ipconv

#endif  // IPCONV_CONVERT_FIELD_SPLIT_H
