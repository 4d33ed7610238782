// The lists that aggregate and the set commands take, one an argument:
// values separated by commas (10.0.0.0/8,192.168.0.0/16), or @FILE, a file
// of one value a line in which blank lines and '#' comments are allowed
// (@- and - are standard input). A value is an address, a prefix or a range of
// either family, as readAddressRange reads it, blanks around it ignored.
//
// A refused value is diagnosed as aggregate diagnoses one: an argument's
// as "ipconv: 'value': reason", a file's with its name and line,
// "ipconv: rules.txt:3: 'value': reason". A file that cannot be read is a
// fault of the run.
#ifndef IPCONV_CONSOLE_LIST_ARGUMENTS_H
#define IPCONV_CONSOLE_LIST_ARGUMENTS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "command_line.h"
#include "options.h"
#include "run.h"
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

// Reads the list argument `list`, which is list number `index`.
void readList(Run& run, std::string_view list, std::size_t index, ListSink& sink);

// Every value of `lists[first]` to `lists[last]` (inclusive), as one
// merged set. Check listsWhole() before answering from it.
RangeSet readLists(Run& run, const std::vector<std::string>& lists, std::size_t first,
                   std::size_t last);

// What a set command takes after its name.
struct ListOptions {
  bool ranges = false;             // --ranges
  std::optional<Range> within;     // --within VALUE
  std::vector<std::string> lists;  // the LIST arguments
};

// The options and lists of a set command. Standard input may be named by
// one list only. With no list, standard input is the one list when
// `inputWhenNone`. Returns the usage error's problem, or empty.
std::string readListWords(const CommandWords& words, bool inputWhenNone, ListOptions& options);

// One line for each prefix of a merged set, or for each range with
// --ranges (a single address as itself), `mark` before each.
void writeSet(Run& run, const RangeSet& set, bool ranges, std::string_view mark = {});
// One range's lines, as writeSet writes them.
void writeRange(Run& run, const Range& range, bool ranges, std::string_view mark = {});

// Once the lists are read: whether every file was read, and no value
// was refused or `operation` answers all the same
// (answersDespiteRefusals), so that the command may answer. Otherwise the
// run writes nothing more.
[[nodiscard]] bool listsWhole(const Run& run, ListOperation operation);

// The end of a run whose lists were not whole: `refusedStatus` after a
// refused value, 2 after a file that could not be read.
int endWithoutAnswer(Run& run, int refusedStatus);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_LIST_ARGUMENTS_H
