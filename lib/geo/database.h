// A MaxMind DB file (.mmdb): geolocation and AS databases in the one format
// they all ship in, read through MaxMind's own libmaxminddb. Look-ups walk
// the search tree here, as libmaxminddb does but with the tree's first
// levels read ahead into tables: a run over a log makes millions of them.
//
// A database is opened once per run, memory-mapped, and checked before any
// input is read: a file that is missing, not a MaxMind DB, truncated, or
// whose metadata do not fit the file is refused with a message that names
// it. A fault that shows only where a look-up goes (a broken search tree,
// a pointer out of the data section) is that look-up's fault, reported as a
// value, so that one bad record costs one line and never the run.
#ifndef IPCONV_GEO_DATABASE_H
#define IPCONV_GEO_DATABASE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"

struct MMDB_s;

namespace ipconv {

// What the database's metadata say about it.
struct GeoMetadata {
  std::string databaseType;  // "GeoIP2-City", "GeoLite2-ASN", "DBIP-Country-Lite", ...
  int ipVersion = 6;         // 4: IPv4 only; 6: both, IPv4 under ::/96
  std::uint32_t nodeCount = 0;
  int recordSize = 0;  // bits per record: 24, 28 or 32
  std::uint64_t buildEpoch = 0;
  std::string description;  // the English one, where there is one
};

// How a look-up went.
enum class GeoStatus : std::uint8_t {
  kFound,    // the database has a record for the address
  kNotHeld,  // it has none: the address is in no network of the database,
             // or of a family the database does not hold
  kFault,    // the database is broken where the look-up went
};

// One look-up: the record found and the database's network that holds the
// address, in the address's own family (an IPv4 address looked up in an
// IPv6 database gets an IPv4 network). A network is given for kNotHeld too
// where the tree tells it: the empty network the address lies in.
struct GeoRecord {
  GeoStatus status = GeoStatus::kNotHeld;
  Prefix network;
  std::uint32_t offset = 0;  // the record's place in the data section
  std::string fault;         // kFault: what libmaxminddb found wrong
};

// A value read from a record by a lookup path.
struct GeoValue {
  GeoStatus status = GeoStatus::kNotHeld;  // kNotHeld: the record has no such path
  std::string text;                        // kFound: the value as text; a map or an array as JSON
  bool json = false;                       // the text is a map's or an array's JSON
  std::string fault;                       // kFault: why the value could not be read
};

class GeoDatabase;

// open()'s answer: the database, or why there is none, naming the file.
struct GeoOpened {
  std::unique_ptr<GeoDatabase> database;
  std::string error;
};

class GeoDatabase {
 public:
  // The one piece of I/O of this layer: the file is mapped by libmaxminddb.
  static GeoOpened open(const std::string& path);

  GeoDatabase(const GeoDatabase&) = delete;
  GeoDatabase& operator=(const GeoDatabase&) = delete;
  ~GeoDatabase();

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const GeoMetadata& metadata() const { return metadata_; }

  // The record of the address, and its network, as MMDB_lookup_sockaddr
  // finds them; safe to call from several threads at once.
  [[nodiscard]] GeoRecord lookup(const Address& address) const;

  // The records of `count` addresses, each as lookup() finds it. Their
  // reads of the tables and the tree, each a likely wait for memory, are
  // issued side by side, a level of every address at a time, rather than
  // one address after another: a log's run looks up its lines in groups.
  void lookupEach(const Address* addresses, std::size_t count, GeoRecord* records) const;

  // Builds now the tables that look-ups take their first levels from,
  // which are otherwise built once a run has made enough look-ups to be
  // worth their millisecond.
  void prepareLookups() const;

  // The value at `path` in a found record, in mmdblookup's lookup-path
  // words: map keys, and array indexes (negative ones count from the end).
  [[nodiscard]] GeoValue value(const GeoRecord& record, const std::vector<std::string>& path) const;

  // Every network the search tree holds a record for, in order, IPv4 ones
  // first (an IPv6 database's ::/96 subtree, given as IPv4 networks, and
  // not again at the places that alias it: ::ffff:0:0/96, 2001::/32, 2002::/16).
  // Returns a fault message for a tree that is broken (a record past the
  // data section, a node reached twice), or an empty one.
  using EachNetwork = std::function<void(const Prefix& network, const GeoRecord& record)>;
  [[nodiscard]] std::string forEachNetwork(const EachNetwork& each) const;

  // For the layer's own readers (fields.cpp): libmaxminddb's handle.
  [[nodiscard]] const MMDB_s& handle() const { return *mmdb_; }

 private:
  struct Close {
    void operator()(MMDB_s* mmdb) const;
  };
  GeoDatabase(std::string path, std::unique_ptr<MMDB_s, Close> mmdb);

  // The first levels of the search tree below the places look-ups start
  // from, as tables: built after the first kLookupsBeforeShortcuts
  // look-ups, so that a run that opens the database for a few addresses,
  // or only walks it, does not pay for them.
  struct Shortcuts;
  [[nodiscard]] const Shortcuts* shortcuts(std::uint32_t lookups = 1) const;
  // Where a look-up starts, or false when the database cannot hold the
  // address (the record stays kNotHeld); and how one ends.
  struct Walk;
  bool startWalk(const Address& address, Walk& walk) const;
  void endWalk(const Address& address, const Walk& walk, GeoRecord& record) const;

  std::string path_;
  std::unique_ptr<MMDB_s, Close> mmdb_;
  GeoMetadata metadata_;
  mutable std::once_flag shortcutsBuilt_;
  mutable std::unique_ptr<Shortcuts> shortcuts_;
  mutable std::atomic<bool> shortcutsReady_{false};
  mutable std::atomic<std::uint32_t> lookupsBefore_{0};
};

}  // namespace ipconv

#endif  // IPCONV_GEO_DATABASE_H
