/*
 * Feeds the values of list arguments through a session to a sink, which for merged lists gathers
 * them in one set. File lists go through a line handler and comma lists through a callback; both
 * hand accepted ranges to the sink and refused ones to the session. A refusal does not end the
 * reading, so whether the result may be used is decided afterwards from the session's faults and
 * refusals.
 */
#include "list_reading.h"

#include <string>
#include <string_view>
#include <utility>

#include "address/standard_reading.h"
#include "diagnostics.h"
#include "file_hints.h"
#include "sets/range_sets.h"
#include "text/list_lines.h"

namespace ipconv {
namespace {

// The lines of a list file, as every list's lines are read.
class FileList final : public FileLineHandler {
 public:
  FileList(std::string label, std::size_t index, ListSink& sink)
      : label_(std::move(label)), index_(index), sink_(sink) {}

  bool fileLine(Session& session, std::string_view line, std::size_t number) override {
    const std::optional<ListLine> read = readListLine(line, ListTags::kNone);
    if (!read) {
      return true;
    }
    const std::string_view value = read->entry;
    const Result<Range> range = readAddressRange(value);
    if (!range) {
      session.refuseInFile(label_ + ':' + std::to_string(number), value, range.refusal());
      return true;
    }
    sink_.entry(value, range.value(), {index_, number});
    return true;
  }

 private:
  std::string label_;
  std::size_t index_;
  ListSink& sink_;
};

class SetSink final : public ListSink {
 public:
  explicit SetSink(RangeSet& set) : set_(set) {}
  void entry(std::string_view /*text*/, const Range& range, const ListPlace& /*place*/) override {
    set_.add(range);
  }

 private:
  RangeSet& set_;
};

}  // namespace

bool isListFile(std::string_view list) {
  return list == "-" || (!list.empty() && list.front() == '@');
}

std::string_view listFileName(std::string_view list) { return list == "-" ? list : list.substr(1); }

void readListArgument(Session& session, std::string_view list, std::size_t index, ListSink& sink) {
  // This test has to come first, as listFileName() throws on an empty list and would cut a plain
  // value short.
  if (isListFile(list)) {
    const std::string_view name = listFileName(list);
    FileList lines(fileLabel(name), index, sink);
    session.feedFile(lines, name);
    return;
  }
  forEachListValue(list, [&](std::string_view value, std::size_t place) {
    const Result<Range> range = readAddressRange(value);
    if (range) {
      sink.entry(value, range.value(), {index, place});
    } else {
      session.refuse(value, 0, range.refusal());
      // The test sees one value between commas, not the whole argument. For a file named "my list"
      // the hint ends in @'my list', which the shell joins into one word.
      if (namesReadableFile(value)) {
        session.hint("to read the list in the file " + shellWord(value) + ": @" + shellWord(value));
      }
    }
    session.flushIfDue();
  });
}

RangeSet readMergedLists(Session& session, const std::vector<std::string>& lists, std::size_t first,
                         std::size_t last) {
  RangeSet set;
  SetSink sink(set);
  // With `first` beyond `last` or the end of `lists`, nothing is read and the set stays empty.
  for (std::size_t i = first; i <= last && i < lists.size(); ++i) {
    readListArgument(session, lists[i], i, sink);
  }
  set.merge();
  return set;
}

bool listsReadWhole(const Session& session, ListOperation operation) {
  // A fault rules out an answer for every operation, refusals only for those that do not answer
  // despite them.
  return !session.faulted() && (session.refusals() == 0 || answersDespiteRefusals(operation));
}

}  // namespace ipconv
