// ipconv db-networks: a country's or an AS's networks in a MaxMind DB file,
// aggregated, both families, as a list that match -f, the set commands
// and firewall loaders read.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "address/write_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "geo/networks.h"
#include "geo_command.h"
#include "session.h"

namespace ipconv {
namespace {

struct DbNetworksOptions {
  std::string database;
  GeoSelection selection;
};

// --db FILE once, and --country and --asn, each as often as wanted, their
// lists joined; the table has checked each list. Returns the usage
// error's problem, or empty.
std::string readDbNetworksWords(const CommandWords& words, DbNetworksOptions& options) {
  const std::size_t databases = readDatabaseSelection(words, options.database, options.selection);
  if (!words.operands.empty()) {
    return "unexpected operand " + quoted(words.operands.front());
  }
  if (databases != 1) {
    return databases == 0 ? "missing --db FILE" : "--db is given once";
  }
  if (options.selection.countries.empty() && options.selection.asNumbers.empty()) {
    return "missing --country or --asn";
  }
  return {};
}

}  // namespace

int runDbNetworks(std::string_view word, const CommandWords& words,
                  const CommandLineStreams& streams) {
  DbNetworksOptions options;
  if (const std::string problem = readDbNetworksWords(words, options); !problem.empty()) {
    return usageError(streams.err, word, problem);
  }
  const std::unique_ptr<GeoDatabase> database = openDatabase(options.database, streams.err);
  if (!database) {
    return kExitTrouble;
  }
  const GeoNetworks networks = selectNetworks(*database, options.selection);
  Session session(streams);
  // Part of a list would let through what a firewall should stop: a broken
  // database gives none of it.
  if (!networks.fault.empty()) {
    session.fault(fileLabel(database->path()) + ": " + networks.fault);
    return session.end();
  }
  bool any = false;
  networks.set.forEachPrefix([&session, &any](const Prefix& prefix) {
    any = true;
    std::string& out = session.out();
    appendPrefix(out, prefix);
    out += '\n';
    session.flushIfDue();
  });
  // No network at all is most often a code the database does not use.
  const int status = session.end(any ? kExitOk : kExitNone);
  if (!any) {
    streams.err << "ipconv: " << fileLabel(database->path())
                << ": no network of the countries or ASes asked\n";
  }
  return status;
}

}  // namespace ipconv
