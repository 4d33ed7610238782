// ipconv match: the lines of files that hold an address in a set of
// addresses, prefixes and ranges, as grep selects lines by a pattern.
//
// The set is read whole, and a refused entry ends the run before any line
// is read: a firewall list with a typo must not quietly match less. Each
// line is then looked at once, in the reader's buffer, and written as it
// stands, so lines cost no memory of their own whatever the input's size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "address/write_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "field_layer.h"
#include "file_hints.h"
#include "geo/networks.h"
#include "geo_command.h"
#include "session.h"
#include "show_format.h"
#include "text/address_finder.h"
#include "text/field_split.h"
#include "text/match_list.h"

namespace ipconv {
namespace {

struct Source {
  bool list;  // a list file (-f), or else PATTERNS
  std::string text;
  bool operand = false;  // PATTERNS as the first word that is no option
};

struct MatchOptions {
  bool invert = false;
  bool count = false;
  bool only = false;
  bool quiet = false;
  bool tag = false;
  bool portDot = false;  // ADDRESS.PORT, as tcpdump writes it
  int names = -1;        // -H 1, -h 0, else by the number of FILEs
  std::size_t field = 0;
  char delimiter = '\t';
  std::vector<Source> sources;
  std::vector<std::string> operands;
  // --db FILE with --country and --asn: the database's networks of those
  // countries and ASes, as another source.
  std::string database;
  GeoSelection selection;
};

// --db FILE once, with --country CC,... and --asn N,..., their lists joined.
std::string readDatabaseWords(const CommandWords& words, MatchOptions& options) {
  const std::size_t databases = readDatabaseSelection(words, options.database, options.selection);
  if (databases > 1) {
    return "--db is given once";
  }
  if (databases == 1 && options.selection.countries.empty() &&
      options.selection.asNumbers.empty()) {
    return "--db needs --country or --asn";
  }
  return {};
}

// The options as the table gave them: -c and -q have won over what they
// leave out, and -v has been refused with -o and --tag. The first word
// that is no option is PATTERNS unless -e or -f gives the set.
std::string readMatchWords(const CommandWords& words, MatchOptions& options) {
  options.invert = words.has("-v");
  options.count = words.has("-c");
  options.only = words.has("-o");
  options.quiet = words.has("-q");
  options.tag = words.has("--tag");
  options.portDot = words.has("--port-dot");
  const std::string_view names = words.last({"-H", "-h"});
  options.names = names.empty() ? -1 : names == "-H" ? 1 : 0;
  if (const auto field = words.value("--field")) {
    options.field = fieldNumberOf(*field);
  }
  if (const auto delimiter = words.value("--delimiter")) {
    options.delimiter = (*delimiter)[0];
  }
  for (const CommandWords::Given& given : words.options) {
    if (given.option->name == "-e" || given.option->name == "-f") {
      options.sources.push_back({given.option->name == "-f", given.value});
    }
  }
  options.operands = words.operands;
  if (std::string problem = readDatabaseWords(words, options); !problem.empty()) {
    return problem;
  }
  if (options.sources.empty() && options.database.empty()) {
    if (options.operands.empty()) {
      return "missing PATTERNS";
    }
    options.sources.push_back({false, options.operands.front(), true});
    options.operands.erase(options.operands.begin());
  }
  return {};
}

// The lines of one list file into the set, up to the first refused one.
class ListLoader final : public FileLineHandler {
 public:
  ListLoader(MatchList& set, std::string label, std::uint32_t source)
      : set_(set), label_(std::move(label)), source_(source) {}

  bool fileLine(Session& session, std::string_view line, std::size_t number) override {
    const auto fault = set_.addListLine(line, source_, static_cast<std::uint32_t>(number));
    if (!fault) {
      return true;
    }
    std::string text = label_ + ":" + std::to_string(number) + ": " + quoted(fault->entry) + ": ";
    appendRefusalWithPosition(text, fault->refusal);
    session.fault(text);
    return false;
  }

 private:
  MatchList& set_;
  std::string label_;
  std::uint32_t source_;
};

class Match final : public FileLineHandler {
 public:
  Match(const MatchOptions& options, const MatchList& set, const RangeIndex& index)
      : options_(options), set_(set), index_(index) {}

  // Where the lines that follow come from: `label` before each output
  // line when names are shown, and in diagnostics.
  void startFile(std::string label, bool showName) {
    label_ = std::move(label);
    prefix_ = showName ? label_ + ":" : std::string();
    count_ = 0;
  }

  // -c: the count of the file's selected lines.
  void endFile(Session& session) {
    if (options_.count && !options_.quiet) {
      session.out() += prefix_ + std::to_string(count_) + "\n";
    }
  }

  [[nodiscard]] bool selected() const { return selected_; }

  // A part looks at its lines as this one would, over the same set.
  [[nodiscard]] std::unique_ptr<FileLineHandler> part() const override {
    auto part = std::make_unique<Match>(options_, set_, index_);
    part->label_ = label_;
    part->prefix_ = prefix_;
    return part;
  }
  void takePart(FileLineHandler& part) override {
    auto& match = static_cast<Match&>(part);
    count_ += match.count_;
    selected_ = selected_ || match.selected_;
    match.count_ = 0;
    match.selected_ = false;
  }

  // Lines come a block at a time, cut here, which spares each line the
  // reader's and the session's steps. -q stops at the first selected line,
  // which the session's line loop does.
  [[nodiscard]] bool takesBlocks() const override { return !options_.quiet; }

  std::size_t fileBlock(Session& session, std::string_view lines,
                        std::size_t firstNumber) override {
    return forEachLineOfBlock(
        session, lines, firstNumber,
        [&](std::string_view line, std::size_t number) { (void)fileLine(session, line, number); });
  }

  bool fileLine(Session& session, std::string_view line, std::size_t number) override {
    if (options_.field > 0) {
      return fieldLine(session, line, number);
    }
    // Only -o needs every address of the line; otherwise the first in the
    // set settles it.
    const bool everyAddress = options_.only && !options_.count && !options_.quiet;
    std::optional<std::size_t> firstEntry;
    AddressFinder finder(line, FinderOptions{options_.portDot});
    while (const auto found = finder.next()) {
      const auto entry = lookUp(found->address);
      if (!entry) {
        continue;
      }
      if (!firstEntry) {
        firstEntry = entry;
      }
      if (!everyAddress) {
        break;
      }
      write(session, line.substr(found->offset, found->length), *entry);
    }
    if (firstEntry.has_value() == options_.invert) {
      return true;
    }
    if (!select()) {
      return false;
    }
    if (!options_.count && !options_.only) {
      write(session, line, firstEntry.value_or(0));
    }
    return true;
  }

 private:
  // Field N alone, which must be one address (an IPv6 one may carry a zone
  // index, as in the finder's lines). A line without it is selected
  // neither way, and said to be faulty.
  bool fieldLine(Session& session, std::string_view line, std::size_t number) {
    const auto span = fieldOf(line, options_.field, options_.delimiter);
    const std::string_view value =
        span ? trimmed(line.substr(span->offset, span->length)) : std::string_view();
    std::string problem;
    std::optional<std::size_t> entry;
    if (!span) {
      problem = "no field " + std::to_string(options_.field);
    } else {
      const Result<ZonedPrefix> read = readZonedPrefix(value);
      if (!read) {
        problem = quoted(value) + ": ";
        appendRefusalWithPosition(problem, read.refusal());
      } else if (read.value().hasLength) {
        problem = quoted(value) + ": a prefix, not an address";
      } else {
        entry = lookUp(read.value().prefix.address);
      }
    }
    if (!problem.empty()) {
      session.fault(label_ + ":" + std::to_string(number) + ": " + problem);
      return true;
    }
    if (entry.has_value() == options_.invert) {
      return true;
    }
    if (!select()) {
      return false;
    }
    if (!options_.count) {
      // -o writes the address alone, as the finder finds it in a line:
      // its zone index is not part of it.
      write(session, options_.only ? value.substr(0, value.find('%')) : line, entry.value_or(0));
    }
    return true;
  }

  // The narrowest entry that holds the address with --tag; without, only
  // whether one does (entry 0 for yes), which the index answers faster.
  [[nodiscard]] std::optional<std::size_t> lookUp(const Address& address) const {
    if (options_.tag) {
      return index_.narrowest(address);
    }
    return index_.contains(address) ? std::optional<std::size_t>(0) : std::nullopt;
  }

  // A line is selected: false when that is all -q needs to know.
  bool select() {
    selected_ = true;
    ++count_;
    return !options_.quiet;
  }

  // The line (or the address of -o), then with --tag the entry as written
  // and its tag, each after a tab, before the line's CR if it has one.
  void write(Session& session, std::string_view text, std::size_t entry) {
    std::string& out = session.out();
    out += prefix_;
    const bool carriageReturn = !text.empty() && text.back() == '\r';
    out.append(text.data(), text.size() - (carriageReturn ? 1 : 0));
    if (options_.tag) {
      const MatchEntry& found = set_.entry(entry);
      out += '\t';
      out += set_.text(found);
      out += '\t';
      // A tab, CR or backslash of the tag as tsv escapes them, so that
      // the tag stays one column.
      appendTsvCell(out, set_.tag(found));
    }
    if (carriageReturn) {
      out += '\r';
    }
    out += '\n';
  }

  const MatchOptions& options_;
  const MatchList& set_;
  const RangeIndex& index_;
  std::string label_;
  std::string prefix_;
  std::size_t count_ = 0;
  bool selected_ = false;
};

// The database's networks of the countries and ASes asked, each an entry
// of the set as a list line would be; a database that cannot be opened,
// or is broken on the way, is a fault, as a list file that cannot be read.
void addDatabaseNetworks(Session& session, MatchList& set, const MatchOptions& options,
                         std::uint32_t source) {
  const GeoOpened opened = GeoDatabase::open(options.database);
  if (!opened.database) {
    session.fault(openFailure(options.database, opened.error));
    return;
  }
  const GeoNetworks networks = selectNetworks(*opened.database, options.selection);
  if (!networks.fault.empty()) {
    session.fault(fileLabel(options.database) + ": " + networks.fault);
    return;
  }
  std::uint32_t number = 0;
  std::string text;
  networks.set.forEachPrefix([&](const Prefix& prefix) {
    text.clear();
    appendPrefix(text, prefix);
    (void)set.addListLine(text, source, ++number);
  });
}

}  // namespace

int runMatch(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  MatchOptions options;
  const std::string problem = readMatchWords(words, options);
  if (!problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  Session session(streams);
  // -q stops at the first line selected, which one thread finds as soon.
  session.setJobs(options.quiet ? 1 : jobsOf(words));
  // Entries' texts and tags are written only with --tag.
  MatchList set(options.tag);
  for (std::size_t i = 0; i < options.sources.size() && !session.faulted(); ++i) {
    const Source& source = options.sources[i];
    const auto number = static_cast<std::uint32_t>(i);
    if (source.list) {
      ListLoader loader(set, fileLabel(source.text), number);
      session.feedFile(loader, source.text);
    } else if (const auto fault = set.addPatterns(source.text, number)) {
      std::string text = quoted(fault->entry) + ": ";
      appendRefusalWithPosition(text, fault->refusal);
      session.fault(text);
      // A log named first, with the PATTERNS forgotten.
      if (source.operand && !options.quiet && namesReadableFile(source.text)) {
        session.hint(quoted(source.text) + " was read as PATTERNS; to match its lines: " +
                     "ipconv match PATTERNS " + shellWord(source.text));
      }
    }
  }
  if (!options.database.empty() && !session.faulted()) {
    addDatabaseNetworks(session, set, options, static_cast<std::uint32_t>(options.sources.size()));
  }
  if (session.faulted()) {
    return session.end(kExitOk, Session::StatusOne::kNo);
  }
  // An IPv4 entry holds the mapped spelling of its addresses too.
  const RangeIndex index(set.takeRanges(), true);

  std::vector<std::string> files = options.operands;
  if (files.empty()) {
    files.emplace_back("-");
  }
  const bool showNames = options.names < 0 ? files.size() > 1 : options.names == 1;
  Match match(options, set, index);
  for (const std::string& file : files) {
    match.startFile(fileLabel(file), showNames);
    const Session::InputEnd end = session.feedFile(match, file);
    if (end == Session::InputEnd::kStopped) {
      break;
    }
    // A file that could not be read has no count to give.
    if (end == Session::InputEnd::kEnded) {
      match.endFile(session);
    }
    session.flushIfDue();
  }
  const int status = session.end(match.selected() ? kExitOk : kExitNone, Session::StatusOne::kNo);
  // As grep: -q answers whether a line was selected, even after a fault.
  return options.quiet && match.selected() ? kExitOk : status;
}

}  // namespace ipconv
