// How a list of addresses, prefixes and ranges is written, wherever it
// comes from: a list file (@FILE), standard input (@-, -, or nothing
// given), match's list files (-f), and the page's list box and file. One
// entry a line; blanks around it are not part of it, nor is the CR of a
// CR LF line end; a blank line holds nothing. No address holds a '#', so
// a '#' begins a comment wherever it stands, and a line that is only a
// comment holds nothing.
//
// match's lists may give each entry a tag, which is the one difference,
// and so a parameter: there the entry is the line's first word, and what
// follows it, blanks around it left out, is its tag, whatever it holds
// ("10.0.0.0/8 # lab" has the tag "# lab"; a line whose first word begins
// with '#' is still a comment). Without tags, the entry is all that comes
// before the comment, and a second word is part of it, to be refused.
//
// A list given as one command-line argument separates its values by
// commas instead ("10.0.0.0/8,192.168.0.0/16"), each value trimmed; an
// empty one is a value, for the reader to refuse.
#ifndef IPCONV_TEXT_LIST_LINES_H
#define IPCONV_TEXT_LIST_LINES_H

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/value_blanks.h"

namespace ipconv {

enum class ListTags : bool { kNone, kKept };

struct ListLine {
  std::string_view entry;  // as written, blanks around it left out
  std::size_t offset = 0;  // where the entry begins in the line
  std::string_view tag;    // with ListTags::kKept only; may be empty
};

// The entry of one line, without its newline, or nothing when the line
// holds none.
std::optional<ListLine> readListLine(std::string_view line, ListTags tags);

// Each line of a whole text, split at '\n': each(line, number) with the
// line's entry and its number from 1, for the lines that hold one.
template <typename Each>
void forEachListLine(std::string_view text, ListTags tags, Each each) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    ++number;
    if (const std::optional<ListLine> line = readListLine(text.substr(start, end - start), tags)) {
      each(*line, number);
    }
    start = end + 1;
  }
}

// Each value of a list argument: each(value, place), its place among the
// commas from 1.
template <typename Each>
void forEachListValue(std::string_view argument, Each each) {
  std::size_t place = 1;
  for (std::size_t start = 0;; ++place) {
    const std::size_t comma = argument.find(',', start);
    each(trimmed(argument.substr(start, comma - start)), place);
    if (comma == std::string_view::npos) {
      return;
    }
    start = comma + 1;
  }
}

}  // namespace ipconv

#endif  // IPCONV_TEXT_LIST_LINES_H
