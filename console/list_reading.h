// The lists that aggregate and the set commands take, one an argument:
// values separated by commas (10.0.0.0/8,192.168.0.0/16), or @FILE, a file
// of one value a line in which blank lines and '#' comments are allowed
// (@- and - are standard input). A value is an address, a prefix or a range of
// either family, as readAddressRange reads it, blanks around it ignored.
//
// A refused value is diagnosed as aggregate diagnoses one: an argument's
// as "ipconv: 'value': reason", a file's with its name and line,
// "ipconv: rules.txt:3: 'value': reason". A file that cannot be read is a
// fault of the session.
#ifndef IPCONV_CONSOLE_LIST_READING_H
#define IPCONV_CONSOLE_LIST_READING_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "session.h"
#include "sets/range_sets.h"

namespace ipconv {

// Where a value of the lists stands: its list (the argument's index, from
// 0), and there its line (of a file) or its place among the commas (from 1).
struct ListPlace {
  std::size_t list = 0;
  std::size_t at = 0;
};

// What the reading of a list hands each value it accepts, with its text as
// written (blanks and comment left out).
class ListSink {
 public:
  ListSink() = default;
  ListSink(const ListSink&) = delete;
  ListSink& operator=(const ListSink&) = delete;
  ListSink(ListSink&&) = delete;
  ListSink& operator=(ListSink&&) = delete;
  virtual ~ListSink() = default;

  virtual void entry(std::string_view text, const Range& range, const ListPlace& place) = 0;
};

// Whether a list argument names a file, and which ("-" for standard
// input, which "@-" and "-" alone both name).
bool isListFile(std::string_view list);
std::string_view listFileName(std::string_view list);

// Each value of the list argument `list`, which is list number `index`,
// to `sink`.
void readListArgument(Session& session, std::string_view list, std::size_t index, ListSink& sink);

// Every value of `lists[first]` to `lists[last]` (inclusive), as one
// merged set. Check listsReadWhole() before answering from it.
RangeSet readMergedLists(Session& session, const std::vector<std::string>& lists, std::size_t first,
                         std::size_t last);

// Once the lists are read: whether every file was read, and no value
// was refused or `operation` answers all the same
// (answersDespiteRefusals), so that the command may answer. A list with a
// value missing is another list, and an answer from it would be wrong
// without a sign of it but the diagnostic; so otherwise the session is
// ended without one.
[[nodiscard]] bool listsReadWhole(const Session& session, ListOperation operation);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_LIST_READING_H
