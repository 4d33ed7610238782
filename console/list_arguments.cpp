#include "list_arguments.h"

#include <optional>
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

bool allows(std::string_view allowed, std::string_view option) {
  for (std::size_t at = allowed.find(option); at != std::string_view::npos;
       at = allowed.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    if ((at == 0 || allowed[at - 1] == ' ') && (end == allowed.size() || allowed[end] == ' ')) {
      return true;
    }
  }
  return false;
}

// One option at args[i]; --within takes the next word, or its value after
// '='. Returns the usage error's problem, or empty.
std::string takeOption(const std::vector<std::string>& args, std::size_t& i,
                       std::string_view allowed, ListOptions& options) {
  const std::string& arg = args[i];
  const std::size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  if (!allows(allowed, name)) {
    return "unrecognized option " + shown(arg);
  }
  if (name == "--ranges") {
    if (equals != std::string::npos) {
      return "option '--ranges' takes no argument";
    }
    options.ranges = true;
    return {};
  }
  const std::optional<std::string> given = longOptionValue(args, i);
  if (!given) {
    return "option '" + name + "' requires an argument";
  }
  const std::string& value = *given;
  const Result<Range> within = readAddressRange(trimmed(value));
  if (!within) {
    std::string problem = "invalid " + name + " " + shown(value) + ": ";
    appendReason(problem, within.refusal());
    return problem;
  }
  options.within = within.value();
  return {};
}

}  // namespace

bool isListFile(std::string_view list) {
  return list == "-" || (!list.empty() && list.front() == '@');
}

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
  for (std::size_t i = first; i <= last && i < lists.size(); ++i) {
    readList(run, lists[i], i, sink);
  }
  set.merge();
  return set;
}

std::string parseListOptions(const std::vector<std::string>& args, std::string_view allowed,
                             bool inputWhenNone, ListOptions& options) {
  bool ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (ended || arg.size() < 2 || arg[0] != '-') {
      options.lists.push_back(arg);
    } else if (arg == "--") {
      ended = true;
    } else if (std::string problem = takeOption(args, i, allowed, options); !problem.empty()) {
      return problem;
    }
  }
  if (options.lists.empty() && inputWhenNone) {
    options.lists.emplace_back("@-");
  }
  std::size_t inputs = 0;
  for (const std::string& list : options.lists) {
    if (list == "@") {
      return "missing FILE after '@'";
    }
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
  return !run.faulted() && (run.refusals() == 0 || answersDespiteRefusals(operation));
}

int endWithoutAnswer(Run& run, int refusedStatus) { return run.finishWith(refusedStatus); }

}  // namespace ipconv
