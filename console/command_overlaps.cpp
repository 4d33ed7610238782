// ipconv overlaps: every pair of entries of a list that share an address,
// each as written with its place, and how the two lie: a firewall rule
// that a wider one shadows, a block listed twice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "list_reading.h"
#include "session.h"
#include "set_options.h"
#include "sets/range_sets.h"

namespace ipconv {
namespace {

// The entries as written, a million of them in one pool of text rather
// than a million strings.
class Entries final : public ListSink {
 public:
  void entry(std::string_view text, const Range& range, const ListPlace& place) override {
    entries_.push_back({range, written_.size()});
    written_.push_back({pool_.size(), static_cast<std::uint32_t>(text.size()), place});
    pool_ += text;
  }

  std::vector<ListEntry>& entries() { return entries_; }

  // "7: 10.1.0.0/16", or with several lists "2:7: 10.1.0.0/16".
  void append(std::string& out, std::size_t index, bool named) const {
    const Written& written = written_[index];
    if (named) {
      out += std::to_string(written.place.list + 1);
      out += ':';
    }
    out += std::to_string(written.place.at);
    out += ": ";
    out.append(pool_, written.textAt, written.textSize);
  }

 private:
  struct Written {
    std::size_t textAt;
    std::uint32_t textSize;  // a value is at most a line, 65536 bytes
    ListPlace place;
  };
  std::vector<ListEntry> entries_;
  std::vector<Written> written_;
  std::string pool_;
};

}  // namespace

int runOverlaps(std::string_view word, const CommandWords& words,
                const CommandLineStreams& streams) {
  SetOptions options;
  if (const std::string problem = readSetOptions(words, true, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Session session(streams);
  Entries entries;
  for (std::size_t i = 0; i < options.lists.size(); ++i) {
    readListArgument(session, options.lists[i], i, entries);
  }
  if (!listsReadWhole(session, ListOperation::kOverlaps)) {
    // 1 says some were found, so a list that could not be read whole is
    // trouble, as for grep.
    return session.end(kExitOk, Session::StatusOne::kNo);
  }
  const bool named = options.lists.size() > 1;
  bool found = false;
  // The pairs go out as the sweep finds them, in blocks: there may be far
  // more of them than entries.
  forEachOverlap(std::move(entries.entries()),
                 [&](const ListEntry& first, const ListEntry& second, Overlap overlap) {
                   // Where a closed pipe raises no SIGPIPE (Windows), the
                   // sweep stops at the first write that fails.
                   if (session.outputFailed()) {
                     return false;
                   }
                   found = true;
                   std::string& text = session.out();
                   entries.append(text, first.index, named);
                   text += ' ';
                   text += overlapWord(overlap);
                   text += ' ';
                   entries.append(text, second.index, named);
                   text += '\n';
                   session.flushIfDue();
                   return true;
                 });
  return session.end(found ? kExitNone : kExitOk, Session::StatusOne::kNo);
}

}  // namespace ipconv
