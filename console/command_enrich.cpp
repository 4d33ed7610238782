// ipconv enrich: each line of a log or table and, after it, a column for
// each value that MaxMind DB files give its address (country, AS, city,
// the database's network), one row out per row in, so that engines which
// pipe rows through a program (Spark TRANSFORM, Hadoop Streaming,
// ClickHouse's executable tables) can use it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// A database and what its records gave: most addresses of a log fall in a
// few thousand records, each read once.
struct Source {
  std::shared_ptr<GeoDatabase> database;  // shared by the parts of -j
  std::string label;
  std::unordered_map<std::uint32_t, GeoAnswer> records;
};

class Enrich final : public FileLineHandler {
 public:
  Enrich(const EnrichOptions& options, std::vector<Source>& sources)
      : options_(options), sources_(sources), answers_(sources.size()) {}
  // A part's: the same databases, the records it reads its own.
  Enrich(const EnrichOptions& options, const std::vector<Source>& run)
      : options_(options), own_(partSources(run)), sources_(own_), answers_(run.size()) {}

  [[nodiscard]] std::unique_ptr<FileLineHandler> part() const override {
    return std::make_unique<Enrich>(options_, std::as_const(sources_));
  }

  bool fileLine(Session& session, std::string_view line, std::size_t number) override {
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    std::string& out = session.out();
    out.append(line.data(), line.size() - (carriageReturn ? 1 : 0));
    if (options_.field > 0) {
      const auto span = fieldOf(line, options_.field, options_.delimiter);
      std::string_view value;
      if (span) {
        value = trimmed(line.substr(span->offset, span->length));
      }
      const Result<ZonedPrefix> read = readZonedPrefix(value);
      if (read && !read.value().hasLength) {
        columns(session, read.value().prefix.address, value, number);
      } else {
        nullColumns(out);
      }
    } else {
      AddressFinder finder(line);
      bool any = false;
      while (const auto found = finder.next()) {
        any = true;
        columns(session, found->address, line.substr(found->offset, found->length), number);
        if (!options_.all) {
          break;
        }
      }
      if (!any && !options_.all) {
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
  void nullColumns(std::string& out) const {
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
      out += '\t';
      out += options_.nulls;
    }
  }

  // The answer of one database for the address; for an IPv4-mapped or
  // NAT64 one, that of the IPv4 address it carries where the database holds
  // that, so that a carrier does not hide where its address is.
  const GeoAnswer* answerOf(Source& source, const Address& address, std::string& fault) {
    if (!address.is4()) {
      std::optional<Ipv4> carried = mappedIpv4(address.v6());
      if (!carried) {
        carried = nat64Ipv4(address.v6());
      }
      if (carried) {
        const GeoAnswer* answer = recordAnswer(source, Address{*carried}, fault);
        if (answer != nullptr && answer->status == GeoStatus::kFound) {
          return answer;
        }
      }
    }
    return recordAnswer(source, address, fault);
  }

  static const GeoAnswer* recordAnswer(Source& source, const Address& address, std::string& fault) {
    const GeoRecord record = source.database->lookup(address);
    if (record.status == GeoStatus::kFault) {
      fault = record.fault;
      return nullptr;
    }
    if (record.status != GeoStatus::kFound) {
      return nullptr;
    }
    auto [place, isNew] = source.records.try_emplace(record.offset);
    if (isNew) {
      place->second = readFields(*source.database, record);
    }
    if (place->second.status == GeoStatus::kFault) {
      fault = place->second.fault;
      return nullptr;
    }
    // The network is the look-up's: records are shared by many networks.
    place->second.network = record.network;
    return &place->second;
  }

  void columns(Session& session, const Address& address, std::string_view text,
               std::size_t number) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      std::string fault;
      answers_[i] = answerOf(sources_[i], address, fault);
      if (!fault.empty()) {
        session.refuse(text, number, sources_[i].label + ": " + fault);
      }
    }
    std::string& out = session.out();
    for (const Column column : options_.columns) {
      out += '\t';
      const std::size_t before = out.size();
      for (const GeoAnswer* answer : answers_) {
        if (answer != nullptr && append(out, *answer, column)) {
          break;
        }
      }
      if (out.size() == before) {
        out += options_.nulls;
      }
    }
  }

  // The column's value, if the answer has it.
  static bool append(std::string& out, const GeoAnswer& answer, Column column) {
    const GeoFields& fields = answer.fields;
    const std::string* text = nullptr;
    switch (column) {
      case Column::kCountry:
        text = &fields.countryCode;
        break;
      case Column::kCountryName:
        text = &fields.countryName;
        break;
      case Column::kContinent:
        text = &fields.continentCode;
        break;
      case Column::kCity:
        text = &fields.city;
        break;
      case Column::kRegion:
        text = &fields.region;
        break;
      case Column::kAsOrg:
        text = &fields.asOrganization;
        break;
      case Column::kAsn:
        if (!fields.asNumber) {
          return false;
        }
        out += std::to_string(*fields.asNumber);
        return true;
      case Column::kNetwork:
        appendPrefix(out, answer.network);
        return true;
    }
    if (text == nullptr || text->empty()) {
      return false;
    }
    out += *text;
    return true;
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
  std::vector<const GeoAnswer*> answers_;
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
  Enrich enrich(options, sources);
  for (const std::string& file : files) {
    if (session.feedFile(enrich, file) == Session::InputEnd::kStopped) {
      break;
    }
  }
  // A database broken on the way is trouble even after a failed write.
  const int status = session.end();
  return session.faulted() ? kExitTrouble : status;
}

}  // namespace ipconv
