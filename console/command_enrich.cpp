// ipconv enrich: each line of a log or table and, after it, a column for
// each value that MaxMind DB files give its address (country, AS, city,
// the database's network), one row out per row in, so that engines which
// pipe rows through a program (Spark TRANSFORM, Hadoop Streaming,
// ClickHouse's executable tables) can use it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address/carried_ipv4.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "field_layer.h"
#include "geo/fields.h"
#include "geo_command.h"
#include "options.h"
#include "session.h"
#include "text/address_finder.h"
#include "text/field_split.h"

namespace ipconv {
namespace {

// In the order of kEnrichColumns, which names them.
enum class Column : std::uint8_t {
  kCountry,
  kCountryName,
  kContinent,
  kCity,
  kRegion,
  kAsn,
  kAsOrg,
  kNetwork
};

struct EnrichOptions {
  std::vector<std::string> databases;
  std::vector<Column> columns{Column::kCountry, Column::kAsn, Column::kAsOrg};
  std::size_t field = 0;  // 0: the first address anywhere in the line
  bool all = false;       // every address of the line, the columns repeated
  char delimiter = '\t';
  std::string nulls;
  std::vector<std::string> files;
};

// The columns of a list the table has checked.
std::vector<Column> columnsOf(std::string_view text) {
  std::vector<Column> columns;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    for (std::size_t i = 0; i < std::size(kEnrichColumns); ++i) {
      if (kEnrichColumns[i] == name) {
        columns.push_back(static_cast<Column>(i));
      }
    }
    if (comma == std::string_view::npos) {
      return columns;
    }
    text.remove_prefix(comma + 1);
  }
}

// --db FILE (once or more: the first database that has a value gives it),
// --columns, --field N or --all, --delimiter C with --field, --null TEXT,
// as the table has checked them; the operands are FILEs. Returns the usage
// error's problem, or empty.
std::string readEnrichWords(const CommandWords& words, EnrichOptions& options) {
  for (const CommandWords::Given& given : words.options) {
    if (given.option->name == "--db") {
      options.databases.push_back(given.value);
    }
  }
  if (const auto columns = words.value("--columns")) {
    options.columns = columnsOf(*columns);
  }
  if (const auto field = words.value("--field")) {
    options.field = fieldNumberOf(*field);
  }
  if (const auto delimiter = words.value("--delimiter")) {
    options.delimiter = (*delimiter)[0];
  }
  options.all = words.has("--all");
  options.nulls = words.value("--null").value_or(std::string());
  options.files = words.operands;
  return options.databases.empty() ? "missing --db FILE" : std::string();
}

// What a record gives each column, written once as the text a row holds:
// a log's addresses fall in a few hundred or thousand records, each read
// and written out once however many lines it serves.
struct RecordTexts {
  std::vector<std::string> columns;  // one for each column; empty where it has none
  // With one database and no network column: every column, each after its
  // tab, the null text where the record has no value, and the line's end;
  // what most runs write.
  std::string row;
  std::string fault;  // what is broken in the record, if it is
};

// The records met so far, by their place in the data section: open
// addressing in a table of a power of two, at most half full.
class RecordCache {
 public:
  // The texts of the record at `offset`, or nullptr before they are put.
  [[nodiscard]] const RecordTexts* find(std::uint32_t offset) const {
    for (std::size_t i = slotOf(offset);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.texts == nullptr || slot.offset == offset) {
        return slot.texts;
      }
    }
  }

  const RecordTexts& put(std::uint32_t offset, RecordTexts texts) {
    if ((records_.size() + 1) * 2 > slots_.size()) {
      grow();
    }
    records_.push_back(std::move(texts));
    place(offset, &records_.back());
    return records_.back();
  }

 private:
  // The texts themselves rather than their place in records_: a line's
  // row is then two reads away from its record's offset.
  struct Slot {
    std::uint32_t offset = 0;
    const RecordTexts* texts = nullptr;  // nullptr: an empty slot
  };

  [[nodiscard]] std::size_t slotOf(std::uint32_t offset) const {
    // Fibonacci hashing: the offsets of a data section are close together.
    return static_cast<std::size_t>((std::uint64_t{offset} * 0x9E3779B97F4A7C15U) >> 32U) &
           (slots_.size() - 1);
  }

  void place(std::uint32_t offset, const RecordTexts* texts) {
    std::size_t i = slotOf(offset);
    while (slots_[i].texts != nullptr) {
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = Slot{offset, texts};
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.texts != nullptr) {
        place(slot.offset, slot.texts);
      }
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(64);
  // A deque, so that a record's texts stay where they are as others come.
  std::deque<RecordTexts> records_;
};

// A database and what its records gave.
struct Source {
  std::shared_ptr<GeoDatabase> database;  // shared by the parts of -j
  std::string label;
  RecordCache records;
};

// One database's answer for an address: its record's texts, and the
// look-up's network (records are shared by many networks).
struct SourceAnswer {
  const RecordTexts* texts = nullptr;
  Prefix network;
};

// The column's value in a record's fields, or empty.
std::string columnText(const GeoFields& fields, Column column) {
  switch (column) {
    case Column::kCountry:
      return fields.countryCode;
    case Column::kCountryName:
      return fields.countryName;
    case Column::kContinent:
      return fields.continentCode;
    case Column::kCity:
      return fields.city;
    case Column::kRegion:
      return fields.region;
    case Column::kAsOrg:
      return fields.asOrganization;
    case Column::kAsn:
      return fields.asNumber ? std::to_string(*fields.asNumber) : std::string();
    case Column::kNetwork:
      return {};  // the look-up's, not the record's
  }
  return {};
}

// The row of a line without a value: each column the null text, and the
// newline.
std::string nullRowOf(const EnrichOptions& options) {
  std::string row;
  for (std::size_t i = 0; i < options.columns.size(); ++i) {
    row += '\t';
    row += options.nulls;
  }
  return row + '\n';
}

class Enrich final : public FileLineHandler {
 public:
  Enrich(const EnrichOptions& options, std::vector<Source>& sources)
      : options_(options),
        sources_(sources),
        answers_(sources.size()),
        wholeRows_(takesWholeRows(options, sources.size())) {}
  // A part's: the same databases, the records it reads its own.
  Enrich(const EnrichOptions& options, const std::vector<Source>& run)
      : options_(options),
        own_(partSources(run)),
        sources_(own_),
        answers_(run.size()),
        wholeRows_(takesWholeRows(options, run.size())) {}

  [[nodiscard]] std::unique_ptr<FileLineHandler> part() const override {
    return std::make_unique<Enrich>(options_, std::as_const(sources_));
  }

  [[nodiscard]] bool takesBlocks() const override { return true; }

  // The lines in groups: each line's address found first, then the
  // group's look-ups side by side (GeoDatabase::lookupEach), then the
  // rows, in order, as fileLine() writes them.
  std::size_t fileBlock(Session& session, std::string_view block, std::size_t number) override {
    std::size_t at = 0;
    while (at < block.size() && !session.outputFailed()) {
      std::size_t count = 0;
      for (; count < kGroup && at < block.size(); ++count) {
        const void* newline = std::memchr(block.data() + at, '\n', block.size() - at);
        const std::size_t end =
            newline != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(newline) - block.data())
                : block.size();
        group_[count].line = block.substr(at, end - at);
        at = end + 1;
      }
      number = fileGroup(session, count, number);
    }
    return number;
  }

  bool fileLine(Session& session, std::string_view line, std::size_t number) override {
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    std::string& out = session.out();
    out.append(line.data(), line.size() - (carriageReturn ? 1 : 0));
    if (options_.all) {
      AddressFinder finder(line);
      while (const auto found = finder.next()) {
        columns(session, found->address, line.substr(found->offset, found->length), number);
      }
    } else {
      Line each;
      each.line = line;
      findAddress(each);
      if (each.found) {
        columns(session, each.hit.address, line.substr(each.hit.offset, each.hit.length), number);
      } else {
        nullColumns(out);
      }
    }
    if (carriageReturn) {
      out += '\r';
    }
    out += '\n';
    session.flushIfDue();
    return true;
  }

 private:
  // A line of a group, and the address that fileLine() would look up.
  struct Line {
    std::string_view line;  // without its newline
    bool found = false;
    bool carrier = false;  // an IPv6 address that carries an IPv4 one
    FoundAddress hit;      // where the address stands in the line, and its value
  };
  // Lines worked side by side: enough to keep the misses of their
  // look-ups in flight, few enough that the group stays in the first-level
  // cache.
  static constexpr std::size_t kGroup = 32;

  // The null row without its newline.
  void nullColumns(std::string& out) const { out.append(nullRow_.data(), nullRow_.size() - 1); }

  // The answer of one database for the address; for an IPv4-mapped or
  // NAT64 one, that of the IPv4 address it carries where the database holds
  // that, so that a carrier does not hide where its address is.
  SourceAnswer answerOf(Source& source, const Address& address, std::string& fault) const {
    if (!address.is4()) {
      std::optional<Ipv4> carried = mappedIpv4(address.v6());
      if (!carried) {
        carried = nat64Ipv4(address.v6());
      }
      if (carried) {
        const SourceAnswer answer = recordAnswer(source, Address{*carried}, fault);
        if (answer.texts != nullptr) {
          return answer;
        }
      }
    }
    return recordAnswer(source, address, fault);
  }

  SourceAnswer recordAnswer(Source& source, const Address& address, std::string& fault) const {
    return answerFrom(source, source.database->lookup(address), fault);
  }

  // The answer of a look-up made.
  SourceAnswer answerFrom(Source& source, const GeoRecord& record, std::string& fault) const {
    if (record.status != GeoStatus::kFound) {
      if (record.status == GeoStatus::kFault) {
        fault = record.fault;
      }
      return {};
    }
    const RecordTexts* texts = source.records.find(record.offset);
    if (texts == nullptr) {
      texts = &source.records.put(record.offset, textsOf(*source.database, record));
    }
    if (!texts->fault.empty()) {
      fault = texts->fault;
      return {};
    }
    return SourceAnswer{texts, record.network};
  }

  [[nodiscard]] RecordTexts textsOf(const GeoDatabase& database, const GeoRecord& record) const {
    RecordTexts texts;
    const GeoAnswer answer = readFields(database, record);
    if (answer.status == GeoStatus::kFault) {
      texts.fault = answer.fault;
      return texts;
    }
    for (const Column column : options_.columns) {
      texts.columns.push_back(columnText(answer.fields, column));
      texts.row += '\t';
      texts.row += texts.columns.back().empty() ? options_.nulls : texts.columns.back();
    }
    texts.row += '\n';
    return texts;
  }

  // A database broken where the look-up went is trouble, as a file that
  // cannot be read is, and no refusal of the address: the line keeps its
  // row, without that database's values.
  void columns(Session& session, const Address& address, std::string_view text,
               std::size_t number) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      std::string fault;
      answers_[i] = answerOf(sources_[i], address, fault);
      sayFault(session, i, fault, text, number);
    }
    writeAnswers(session.out());
  }

  void sayFault(Session& session, std::size_t source, const std::string& fault,
                std::string_view text, std::size_t number) const {
    if (!fault.empty()) {
      std::string diagnostic = sources_[source].label + ": line " + std::to_string(number) + ": ";
      appendQuoted(diagnostic, text);
      diagnostic += ": ";
      diagnostic += fault;
      session.fault(diagnostic);
    }
  }

  // The columns of answers_, after the line.
  void writeAnswers(std::string& out) const {
    if (wholeRows_ && answers_[0].texts != nullptr) {
      const std::string& row = answers_[0].texts->row;
      out.append(row.data(), row.size() - 1);
      return;
    }
    for (std::size_t c = 0; c < options_.columns.size(); ++c) {
      out += '\t';
      const std::size_t before = out.size();
      for (const SourceAnswer& answer : answers_) {
        if (answer.texts == nullptr) {
          continue;
        }
        if (options_.columns[c] == Column::kNetwork) {
          appendPrefix(out, answer.network);
          break;
        }
        const std::string& value = answer.texts->columns[c];
        if (!value.empty()) {
          out += value;
          break;
        }
      }
      if (out.size() == before) {
        out += options_.nulls;
      }
    }
  }

  // The first `count` lines of group_, from line `number` on. Returns the
  // number of the line after them.
  std::size_t fileGroup(Session& session, std::size_t count, std::size_t number) {
    if (options_.all) {
      for (std::size_t k = 0; k < count && !session.outputFailed(); ++k) {
        fileLine(session, group_[k].line, number++);
      }
      return number;
    }
    lookUpGroup(count);
    for (std::size_t k = 0; k < count; ++k) {
      const Line& each = group_[k];
      const std::string_view line = each.line;
      const bool carriageReturn = !line.empty() && line.back() == '\r';
      const std::string* row = wholeRowOf(each, recordOf_[k]);
      std::string& out = session.out();
      if (row != nullptr && !carriageReturn) {
        // Most lines of a log: the line, and its row with the newline.
        out.append(line.data(), line.size());
        out += *row;
      } else {
        out.append(line.data(), line.size() - (carriageReturn ? 1 : 0));
        if (row != nullptr) {
          out.append(row->data(), row->size() - 1);
        } else {
          answerLine(session, k, number + k);
        }
        if (carriageReturn) {
          out += '\r';
        }
        out += '\n';
      }
      // The call only where it would write (or a part marks the place).
      if (session.flushDue()) {
        session.flushIfDue();
        if (session.outputFailed()) {
          return number + k + 1;
        }
      }
    }
    return number + count;
  }

  // The addresses of the group's first `count` lines, and their records:
  // an address that carries an IPv4 one is looked up as answerOf() says,
  // by itself, every other as a part of the group. The addresses are read
  // here, a loop after the finder wrote them, where the copy no longer
  // waits for the finder's writes to reach the cache.
  void lookUpGroup(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      findAddress(group_[k]);
    }
    std::size_t looked = 0;
    for (std::size_t k = 0; k < count; ++k) {
      Line& each = group_[k];
      const Address& address = each.hit.address;
      each.carrier =
          each.found && !address.is4() && (mappedIpv4(address.v6()) || nat64Ipv4(address.v6()));
      recordOf_[k] = looked;
      if (each.found && !each.carrier) {
        lookedUp_[looked++] = address;
      }
    }
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      sources_[i].database->lookupEach(lookedUp_.data(), looked, records_.data() + i * kGroup);
    }
  }

  // The columns of the group's line `k`, line `number`, from each
  // database's answer, its faults said.
  void answerLine(Session& session, std::size_t k, std::size_t number) {
    const Line& each = group_[k];
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      std::string fault;
      answers_[i] = each.carrier
                        ? answerOf(sources_[i], each.hit.address, fault)
                        : answerFrom(sources_[i], records_[i * kGroup + recordOf_[k]], fault);
      sayFault(session, i, fault, each.line.substr(each.hit.offset, each.hit.length), number);
    }
    writeAnswers(session.out());
  }

  // The line's whole row, with its newline, where it is known without a
  // word of the line's own: the null columns of a line without an address,
  // and, where rows are written whole, those of an address the database
  // does not hold and the row of a record met before and sound. Most
  // lines of a log.
  [[nodiscard]] const std::string* wholeRowOf(const Line& each, std::size_t record) const {
    if (!each.found) {
      return &nullRow_;
    }
    if (!wholeRows_ || each.carrier) {
      return nullptr;
    }
    const GeoRecord& found = records_[record];
    if (found.status != GeoStatus::kFound) {
      return found.status == GeoStatus::kNotHeld ? &nullRow_ : nullptr;
    }
    const RecordTexts* texts = sources_[0].records.find(found.offset);
    return texts != nullptr && texts->fault.empty() ? &texts->row : nullptr;
  }

  // The line's address, where a line has one without --all (with --field,
  // that field when it is an address).
  void findAddress(Line& each) const {
    each.found = false;
    if (options_.field > 0) {
      const auto span = fieldOf(each.line, options_.field, options_.delimiter);
      std::string_view value;
      if (span) {
        value = trimmed(each.line.substr(span->offset, span->length));
      }
      const Result<ZonedPrefix> read = readZonedPrefix(value);
      if (read && !read.value().hasLength) {
        each.found = true;
        each.hit.address = read.value().prefix.address;
        each.hit.offset = static_cast<std::size_t>(value.data() - each.line.data());
        each.hit.length = value.size();
      }
    } else {
      each.found = AddressFinder(each.line).next(each.hit);
    }
  }

  // With one database and no network column, a record's columns are
  // written once as a whole row.
  static bool takesWholeRows(const EnrichOptions& options, std::size_t databases) {
    return databases == 1 && std::none_of(options.columns.begin(), options.columns.end(),
                                          [](Column column) { return column == Column::kNetwork; });
  }

  static std::vector<Source> partSources(const std::vector<Source>& run) {
    std::vector<Source> sources;
    sources.reserve(run.size());
    for (const Source& source : run) {
      sources.push_back(Source{source.database, source.label, {}});
    }
    return sources;
  }

  const EnrichOptions& options_;
  std::vector<Source> own_;  // a part's
  std::vector<Source>& sources_;
  std::vector<SourceAnswer> answers_;
  bool wholeRows_ = false;
  std::array<Line, kGroup> group_{};
  std::string nullRow_ = nullRowOf(options_);
  std::array<Address, kGroup> lookedUp_{};
  std::array<std::size_t, kGroup> recordOf_{};  // each line's place in records_, if looked up
  std::vector<GeoRecord> records_ = std::vector<GeoRecord>(sources_.size() * kGroup);
};

}  // namespace

int runEnrich(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  EnrichOptions options;
  if (const std::string problem = readEnrichWords(words, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  std::vector<Source> sources;
  for (const std::string& path : options.databases) {
    Source source;
    source.database = openDatabase(path, streams.err);
    if (!source.database) {
      return kExitTrouble;
    }
    source.label = fileLabel(path);
    sources.push_back(std::move(source));
  }
  std::vector<std::string> files = options.files;
  if (files.empty()) {
    files.emplace_back("-");
  }
  Session session(streams);
  session.setJobs(jobsOf(words));
  // On the heap: its groups of lines take some 3 KiB, which on the stack
  // would give this function a frame of more than a page, one that stack
  // clash protection must probe.
  const auto enrich = std::make_unique<Enrich>(options, sources);
  for (const std::string& file : files) {
    if (session.feedFile(*enrich, file) == Session::InputEnd::kStopped) {
      break;
    }
  }
  // A database broken on the way is trouble even after a failed write.
  const int status = session.end();
  return session.faulted() ? kExitTrouble : status;
}

}  // namespace ipconv
