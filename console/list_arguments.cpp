/*
 * Reads list arguments into a sink or one merged set, and writes sets back out through the run. A
 * list is either fed line by line from a file or split at its commas in place; both ways parse
 * each value with the same reader and report refusals to the run. Reading goes on after a refusal,
 * so the caller has to ask listsWhole() afterwards whether an answer may be given.
 */
#include "list_arguments.h"

#include <string>
#include <string_view>
#include <utility>

#include "address/standard_reading.h"
#include "sets/range_sets.h"
#include "text/list_lines.h"

namespace ipconv {
namespace {

// The lines of a list file, as every list's lines are read.
class FileList final : public LineCommand {
 public:
  FileList(std::string label, std::size_t index, ListSink& sink)
      : label_(std::move(label)), index_(index), sink_(sink) {}

  bool line(Run& run, std::string_view line, std::size_t number) override {
    const std::optional<ListLine> read = readListLine(line, ListTags::kNone);
    if (!read) {
      return true;
    }
    const std::string_view value = read->entry;
    const Result<Range> range = readAddressRange(value);
    if (!range) {
      run.refuseAt(label_ + ':' + std::to_string(number), value, range.refusal());
      // A refused line does not stop the file, so that later bad lines are diagnosed too.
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

// Call this only for a list that isListFile() accepts: substr(1) throws on an empty one and would
// cut the first character off a plain value.
std::string_view listFileName(std::string_view list) { return list == "-" ? list : list.substr(1); }

void readList(Run& run, std::string_view list, std::size_t index, ListSink& sink) {
  if (isListFile(list)) {
    const std::string_view name = listFileName(list);
    FileList lines(Run::fileLabel(name), index, sink);
    run.feedFile(lines, name);
    return;
  }
  forEachListValue(list, [&](std::string_view value, std::size_t place) {
    const Result<Range> range = readAddressRange(value);
    if (range) {
      sink.entry(value, range.value(), {index, place});
    } else {
      run.refuse(value, 0, range.refusal());
    }
    run.lineDone();
  });
}

RangeSet readLists(Run& run, const std::vector<std::string>& lists, std::size_t first,
                   std::size_t last) {
  RangeSet set;
  SetSink sink(set);
  // `last` may lie past the end, as the size then ends the loop. The index handed on is the place
  // in `lists`, not one counted from `first`.
  for (std::size_t i = first; i <= last && i < lists.size(); ++i) {
    readList(run, lists[i], i, sink);
  }
  // Merging waits for the last list, so that ranges from different lists are joined as well.
  set.merge();
  return set;
}

std::string readListWords(const CommandWords& words, bool inputWhenNone, ListOptions& options) {
  options.ranges = words.has("--ranges");
  if (const auto within = words.value("--within")) {
    // Its check read it already.
    options.within = readAddressRange(trimmed(*within)).value();
  }
  options.lists = words.operands;
  if (options.lists.empty() && inputWhenNone) {
    options.lists.emplace_back("@-");
  }
  std::size_t inputs = 0;
  for (const std::string& list : options.lists) {
    if (list == "@") {
      return "missing FILE after '@'";
    }
    // Both "-" and "@-" come out as "-", so one of each counts as two. The "@-" put in above for
    // an empty list counts as one.
    inputs += isListFile(list) && listFileName(list) == "-" ? 1U : 0U;
  }
  // A second reading of standard input would find it empty, and take an
  // empty list for the one meant.
  if (inputs > 1) {
    return "standard input (- or @-) given as more than one list";
  }
  return {};
}

void writeRange(Run& run, const Range& range, bool ranges, std::string_view mark) {
  appendRangeLines(run.out(), range, ranges, mark, [&run] { run.lineDone(); });
}

void writeSet(Run& run, const RangeSet& set, bool ranges, std::string_view mark) {
  set.forEachRange(
      [&run, ranges, mark](const Range& range) { writeRange(run, range, ranges, mark); });
}

bool listsWhole(const Run& run, ListOperation operation) {
  // The operation can excuse refused values, but not a fault.
  return !run.faulted() && (run.refusals() == 0 || answersDespiteRefusals(operation));
}

int endWithoutAnswer(Run& run, int refusedStatus) { return run.finishWith(refusedStatus); }

}  // namespace ipconv
