// ipconv show: every form of each address or prefix, and what it is.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "field_layer.h"
#include "geo/fields.h"
#include "geo_command.h"
#include "session.h"
#include "show/geo_fields.h"
#include "show/show_fields.h"
#include "show_format.h"

namespace ipconv {
namespace {

// --db FILE, once or more, and --db-path PATH: the databases opened before
// any input is read, so that a bad one ends the run before it starts.
struct Databases {
  std::vector<std::unique_ptr<GeoDatabase>> open;
  std::vector<std::string> labels;  // as diagnostics name them
  ShowGeo geo;
};

bool openDatabases(const CommandWords& words, Databases& databases, std::ostream& err) {
  for (const CommandWords::Given& given : words.options) {
    if (given.option->name == "--db") {
      std::unique_ptr<GeoDatabase> database = openDatabase(given.value, err);
      if (!database) {
        return false;
      }
      databases.geo.databases.push_back(database.get());
      databases.labels.push_back(fileLabel(given.value));
      databases.open.push_back(std::move(database));
    } else if (given.option->name == "--db-path") {
      // Named by its words, one blank between them, however it was typed.
      std::string path;
      for (const std::string& word : lookupPathWords(given.value)) {
        path += path.empty() ? "" : " ";
        path += word;
      }
      databases.geo.paths.push_back(path);
    }
  }
  return true;
}

struct StyleName {
  // Read by the option's look-up.
  // cppcheck-suppress unusedStructMember
  std::string_view name;
  ShowFormat::Style style;
};
// The names that --format's check takes (checkShowFormat).
constexpr StyleName kStyles[] = {{"text", ShowFormat::Style::kText},
                                 {"json", ShowFormat::Style::kJson},
                                 {"tsv", ShowFormat::Style::kTsv},
                                 {"env", ShowFormat::Style::kEnv}};

// --json is --format json, and of the two the last given holds.
ShowFormat::Style styleOf(const CommandWords& words) {
  if (words.last({"--json", "--format"}) == "--json") {
    return ShowFormat::Style::kJson;
  }
  const std::optional<std::string> name = words.value("--format");
  for (const StyleName& each : kStyles) {
    if (name == each.name) {
      return each.style;
    }
  }
  return ShowFormat::Style::kText;
}

class Show final : public ValueCommand {
 public:
  Show(ShowFormat::Style style, bool header, const Databases& databases)
      : format_(ShowFormat::make(style, header)), style_(style), databases_(databases) {}

  // A json object or a tsv row is each address's alone; the text's blocks
  // are told apart by what came before them.
  [[nodiscard]] std::unique_ptr<ValueCommand> part() const override {
    if (style_ != ShowFormat::Style::kJson && style_ != ShowFormat::Style::kTsv) {
      return nullptr;
    }
    return std::make_unique<Show>(style_, false, databases_);
  }
  // A line of input gives a row of a kilobyte.
  [[nodiscard]] std::size_t partBlock() const override { return std::size_t{64} << 10U; }

  void start(Session& session) override { format_->appendStart(session.out()); }

  // Blank input lines are passed over; a blank argument is refused.
  std::optional<Refusal> value(Session& session, std::string_view value,
                               std::size_t lineNumber) override {
    if (value.empty() && lineNumber > 0) {
      return std::nullopt;
    }
    std::vector<ShowGeoFault> faults;
    const auto fields =
        showFields(value, databases_.geo.databases.empty() ? nullptr : &databases_.geo, &faults);
    // A database broken where the look-up went leaves the address without
    // its values, and is no refusal of it: the other fields stand, and the
    // run ends in trouble.
    for (const ShowGeoFault& fault : faults) {
      std::string text = databases_.labels[fault.database] + ": ";
      if (lineNumber > 0) {
        text += "line " + std::to_string(lineNumber) + ": ";
      }
      text += "'" + fileLabel(value) + "': " + fault.message;
      session.fault(text);
    }
    if (!fields) {
      return fields.refusal();
    }
    format_->appendFields(session.out(), value, fields.value());
    return std::nullopt;
  }

  void standInForRefusal(Session& session, std::string_view value,
                         const Refusal& refusal) override {
    if (isDecimalIpv4(value)) {
      session.hint("to read a decimal number as an IPv4 address: ipconv decimal-to-ipv4 " +
                   std::string(value));
    }
    std::string reason;
    appendRefusalWithPosition(reason, refusal);
    format_->appendRefusal(session.out(), value, reason);
  }

  void standInForTooLong(Session& session, std::size_t /*lineNumber*/) override {
    format_->appendTooLong(session.out());
  }

  void appendNull(std::string& out, std::string_view text) const override {
    format_->appendNull(out, text);
  }

 private:
  std::unique_ptr<ShowFormat> format_;
  ShowFormat::Style style_;
  const Databases& databases_;
};

}  // namespace

int runShow(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  const LineOptions lineOptions = lineOptionsOf(words);
  const ShowFormat::Style style = styleOf(words);
  // The text blocks are several lines an address, and env's names hold
  // one address: neither can stand in a line of a table.
  if (lineOptions.layered() &&
      (style == ShowFormat::Style::kText || style == ShowFormat::Style::kEnv)) {
    return usageError(streams.err, word, "--field, --append and --null need --format json or tsv");
  }
  if (style == ShowFormat::Style::kEnv && words.operands.size() != 1) {
    return usageError(streams.err, word, "--format env takes one ADDRESS");
  }
  Databases databases;
  if (!openDatabases(words, databases, streams.err)) {
    return kExitTrouble;
  }
  Show show(style, words.has("--header"), databases);
  return runWithLineOptions(show, lineOptions, words.operands, streams);
}

}  // namespace ipconv
