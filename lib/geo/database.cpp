#include "geo/database.h"

#include <maxminddb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "geo/text.h"

namespace ipconv {

namespace {

// The bytes that sit between the search tree and the data section.
constexpr std::uint64_t kDataSectionSeparator = 16;

std::string openError(const std::string& path, int status, int savedErrno) {
  std::string message = path + ": ";
  switch (status) {
    case MMDB_FILE_OPEN_ERROR:
    case MMDB_IO_ERROR: {
      // An empty file cannot be mapped, which would read as a fault of
      // the machine's rather than of the file.
      std::error_code error;
      if (std::filesystem::is_regular_file(path, error) &&
          std::filesystem::file_size(path, error) == 0 && !error) {
        return message + "an empty file, not a MaxMind DB file";
      }
      message += "cannot read the file";
      if (savedErrno != 0) {
        message += std::string(" (") + std::strerror(savedErrno) + ")";
      }
      return message;
    }
    case MMDB_INVALID_METADATA_ERROR:
    case MMDB_UNKNOWN_DATABASE_FORMAT_ERROR:
      return message + "not a MaxMind DB file, or a truncated one (" + MMDB_strerror(status) + ")";
    default:
      return message + "not a usable MaxMind DB file (" + MMDB_strerror(status) + ")";
  }
}

// What MMDB_open leaves unchecked, each of which would send a look-up or
// the walk outside the file: the tree's size is a product of two of the
// metadata's numbers, which libmaxminddb computes in 32 bits.
std::string checkLayout(const MMDB_s& mmdb) {
  const MMDB_metadata_s& meta = mmdb.metadata;
  if (meta.ip_version != 4 && meta.ip_version != 6) {
    return "its metadata give IP version " + std::to_string(meta.ip_version) + ", not 4 or 6";
  }
  if (meta.record_size != 24 && meta.record_size != 28 && meta.record_size != 32) {
    return "its metadata give records of " + std::to_string(meta.record_size) +
           " bits, not 24, 28 or 32";
  }
  if (meta.node_count == 0) {
    return "its search tree has no node";
  }
  const std::uint64_t treeBytes = std::uint64_t{meta.node_count} * meta.record_size / 4U;
  const std::uint64_t fileBytes =
      mmdb.file_size > 0 ? static_cast<std::uint64_t>(mmdb.file_size) : 0U;
  if (treeBytes + kDataSectionSeparator + 3U > fileBytes) {
    return "its search tree of " + std::to_string(meta.node_count) +
           " nodes is larger than the file (broken metadata, or the file is cut short)";
  }
  return {};
}

// A look-up follows one record a bit of the address down the search tree,
// each read depending on the one before; the first levels, the same for
// every look-up of a run, are read ahead into a table indexed by the next
// kStrideBits bits, which replaces them with one read.
constexpr int kStrideBits = 16;
constexpr std::size_t kStrideSize = std::size_t{1} << kStrideBits;

// Where kStrideBits bits from a node lead, in 32 bits, so that the table
// (256 KiB) stays in a core's second-level cache: a node reached after all
// of them, as it is, or a record reached after 1 to kStrideBits of them,
// with the count less one in the top 4 bits. A record or node too large for
// the 28 bits left (in no database of a sane size) is kWalkOn: the look-up
// walks those levels itself.
using Stride = std::vector<std::uint32_t>;
constexpr std::uint32_t kValueBits = 28;
constexpr std::uint32_t kValueMask = (std::uint32_t{1} << kValueBits) - 1;
constexpr std::uint32_t kWalkOn = 0xFFFFFFFFU;

// The left (0) or right (1) record of the node at `node`, records being
// kBytes * 4 bits wide, as libmaxminddb reads them.
template <int kBytes>
std::uint32_t recordOf(const std::uint8_t* node, unsigned right) {
  const auto byte = [node](int i) { return std::uint32_t{node[i]}; };
  if constexpr (kBytes == 6) {
    const int at = right != 0U ? 3 : 0;
    return byte(at) << 16U | byte(at + 1) << 8U | byte(at + 2);
  } else if constexpr (kBytes == 7) {
    if (right != 0U) {
      return (byte(3) & 0x0FU) << 24U | byte(4) << 16U | byte(5) << 8U | byte(6);
    }
    return (byte(3) & 0xF0U) << 20U | byte(0) << 16U | byte(1) << 8U | byte(2);
  } else {
    const int at = right != 0U ? 4 : 0;
    return byte(at) << 24U | byte(at + 1) << 16U | byte(at + 2) << 8U | byte(at + 3);
  }
}

// Calls `visit` with the width of the database's node in bytes, as a
// constant: 6, 7 or 8 for records of 24, 28 or 32 bits (checked at open).
template <typename Visit>
void forNodeBytes(const MMDB_s& mmdb, Visit visit) {
  switch (mmdb.metadata.record_size) {
    case 24:
      visit(std::integral_constant<int, 6>{});
      break;
    case 28:
      visit(std::integral_constant<int, 7>{});
      break;
    default:
      visit(std::integral_constant<int, 8>{});
      break;
  }
}

// Fills the entries of `stride` under the first `depth` bits `path` from
// `value`. The depth is bounded, so a broken tree whose records loop ends
// too: its look-ups meet the loop below the table, as they would without it.
template <int kBytes>
void fillStride(const MMDB_s& mmdb, std::uint32_t value, int depth, std::size_t path,
                Stride& stride) {
  const bool record = value >= mmdb.metadata.node_count;
  if (record || depth == kStrideBits) {
    std::uint32_t entry = kWalkOn;
    if (value < kValueMask) {
      entry = record ? value | static_cast<std::uint32_t>(depth - 1) << kValueBits : value;
    }
    const std::size_t width = std::size_t{1} << static_cast<unsigned>(kStrideBits - depth);
    std::fill(stride.begin() + static_cast<std::ptrdiff_t>(path * width),
              stride.begin() + static_cast<std::ptrdiff_t>((path + 1) * width), entry);
    return;
  }
  const std::size_t node = std::size_t{value} * kBytes;
  fillStride<kBytes>(mmdb, recordOf<kBytes>(mmdb.file_content + node, 0), depth + 1, path * 2,
                     stride);
  fillStride<kBytes>(mmdb, recordOf<kBytes>(mmdb.file_content + node, 1), depth + 1, path * 2 + 1,
                     stride);
}

template <int kBytes>
Stride strideFrom(const MMDB_s& mmdb, std::uint32_t value) {
  Stride stride(kStrideSize);
  fillStride<kBytes>(mmdb, value, 0, 0, stride);
  return stride;
}

Prefix networkOf(const Address& address, int length) {
  return Prefix{Prefix{address, length}.network(), length};
}

// Whether an IPv6 database has an IPv4 subtree: its tree goes on to ::/96.
// One whose tree ends in a record above that (a network such as ::/64) was
// written without IPv4 addresses, and holds none.
bool hasIpv4Subtree(const MMDB_s& mmdb) {
  return mmdb.metadata.ip_version == 4 || mmdb.ipv4_start_node.netmask == 96;
}

std::string pathText(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& word : path) {
    text += text.empty() ? "" : " ";
    text += word;
  }
  return text;
}

}  // namespace

void GeoDatabase::Close::operator()(MMDB_s* mmdb) const {
  MMDB_close(mmdb);
  delete mmdb;  // NOLINT(cppcoreguidelines-owning-memory): allocated by open()
}

GeoDatabase::GeoDatabase(std::string path, std::unique_ptr<MMDB_s, Close> mmdb)
    : path_(std::move(path)), mmdb_(std::move(mmdb)) {
  const MMDB_metadata_s& meta = mmdb_->metadata;
  metadata_.databaseType = meta.database_type != nullptr ? meta.database_type : "";
  metadata_.ipVersion = meta.ip_version;
  metadata_.nodeCount = meta.node_count;
  metadata_.recordSize = meta.record_size;
  metadata_.buildEpoch = meta.build_epoch;
  for (std::size_t i = 0; i < meta.description.count; ++i) {
    const MMDB_description_s* description = meta.description.descriptions[i];
    if (description != nullptr && description->language != nullptr &&
        std::strcmp(description->language, "en") == 0 && description->description != nullptr) {
      metadata_.description = description->description;
    }
  }
  metadata_.databaseType = cleanText(metadata_.databaseType);
  metadata_.description = cleanText(metadata_.description);
}

GeoDatabase::~GeoDatabase() = default;

GeoOpened GeoDatabase::open(const std::string& path) {
  GeoOpened opened;
  if (path.empty()) {
    opened.error = "the database's file name is empty";
    return opened;
  }
  auto raw = std::make_unique<MMDB_s>();
  errno = 0;
  const int status = MMDB_open(path.c_str(), MMDB_MODE_MMAP, raw.get());
  if (status != MMDB_SUCCESS) {
    opened.error = openError(path, status, errno);
    return opened;
  }
  std::unique_ptr<MMDB_s, Close> mmdb(raw.release());
  const std::string layout = checkLayout(*mmdb);
  if (!layout.empty()) {
    opened.error = path + ": not a usable MaxMind DB file: " + layout;
    return opened;
  }
  opened.database.reset(new GeoDatabase(path, std::move(mmdb)));
  return opened;
}

// A look-up on its way down the tree: the address in the tree's width,
// from its top bit, the bits it may take, the bits taken, and the record
// reached.
struct GeoDatabase::Walk {
  Uint128 key = 0;
  int limit = 0;
  int bit = 0;
  std::uint32_t value = 0;
};

// Enough walks side by side to keep the core's misses in flight, few
// enough that the places of those that go on fit in bytes.
constexpr std::size_t kWalksSideBySide = 32;

struct GeoDatabase::Shortcuts {
  std::uint32_t ipv4Start = 0;  // the node of ::/96, or the root of an IPv4 database
  Stride ipv4;                  // from ipv4Start, where that is a node
  Stride root;                  // an IPv6 database's, from its root

  template <int kBytes>
  static Shortcuts build(const MMDB_s& mmdb) {
    Shortcuts built;
    const std::uint32_t nodeCount = mmdb.metadata.node_count;
    if (mmdb.metadata.ip_version == 4) {
      built.ipv4 = strideFrom<kBytes>(mmdb, 0);
      return built;
    }
    built.root = strideFrom<kBytes>(mmdb, 0);
    if (hasIpv4Subtree(mmdb) && mmdb.ipv4_start_node.node_value < nodeCount) {
      built.ipv4Start = mmdb.ipv4_start_node.node_value;
      built.ipv4 = strideFrom<kBytes>(mmdb, built.ipv4Start);
    }
    return built;
  }

  // The table entry that the next levels of a walk at `bit`, on the
  // record `value`, are read from, or nullptr when it has to read the tree.
  // The IPv4 subtree is taken by its table wherever the tree reaches it, as
  // the IPv6 aliases of IPv4 (::ffff:0:0/96, 2002::/16) do.
  [[nodiscard]] const std::uint32_t* entryFor(const Walk& walk) const {
    const Stride* stride = nullptr;
    if (walk.value == ipv4Start && !ipv4.empty()) {
      stride = &ipv4;
    } else if (walk.value == 0 && !root.empty()) {
      stride = &root;
    }
    if (stride == nullptr || walk.bit + kStrideBits > walk.limit) {
      return nullptr;
    }
    const auto index =
        static_cast<std::size_t>(walk.key >> static_cast<unsigned>(128 - kStrideBits - walk.bit)) &
        (kStrideSize - 1);
    return &(*stride)[index];
  }

  // What the next step of the walk reads, for a prefetch.
  template <int kBytes>
  [[nodiscard]] const void* nextRead(const MMDB_s& mmdb, const Walk& walk) const {
    if (const std::uint32_t* entry = entryFor(walk)) {
      return entry;
    }
    return mmdb.file_content + std::size_t{walk.value} * kBytes;
  }

  static bool goesOn(const MMDB_s& mmdb, const Walk& walk) {
    return walk.bit < walk.limit && walk.value < mmdb.metadata.node_count;
  }

  // The levels a table's entry stands for, taken by the walk: false, the
  // walk as it was, for an entry that leaves them to the tree.
  static bool takeEntry(const MMDB_s& mmdb, std::uint32_t entry, Walk& walk) {
    if (entry == kWalkOn) {
      return false;
    }
    walk.value = entry & kValueMask;
    walk.bit += walk.value < mmdb.metadata.node_count ? kStrideBits
                                                      : static_cast<int>(entry >> kValueBits) + 1;
    return true;
  }

  // Follows the bits of the walk's key (the address in the tree's width,
  // from its top bit) one step, as libmaxminddb does: a table's levels, or
  // one level of the tree. Returns whether the walk goes on: the record
  // reached is a node, and the address has bits left.
  template <int kBytes>
  bool step(const MMDB_s& mmdb, Walk& walk) const {
    if (const std::uint32_t* at = entryFor(walk); at != nullptr && takeEntry(mmdb, *at, walk)) {
      return goesOn(mmdb, walk);
    }
    const auto right =
        static_cast<unsigned>(walk.key >> static_cast<unsigned>(127 - walk.bit)) & 1U;
    walk.value = recordOf<kBytes>(mmdb.file_content + std::size_t{walk.value} * kBytes, right);
    ++walk.bit;
    return goesOn(mmdb, walk);
  }

  // The walk to its end: a record that is not a node, or the end of the
  // address.
  template <int kBytes>
  void walkToEnd(const MMDB_s& mmdb, Walk& walk) const {
    if (goesOn(mmdb, walk)) {
      while (step<kBytes>(mmdb, walk)) {
      }
    }
  }

  // The walks of `active` (places in `walks`, `count` of them) to their
  // ends, a step of each in turn, the read of its next step fetched
  // before the others' steps are taken: the waits for memory overlap.
  template <int kBytes>
  void walkSideBySide(const MMDB_s& mmdb, Walk* walks, std::uint8_t* active,
                      std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
      __builtin_prefetch(nextRead<kBytes>(mmdb, walks[active[i]]));
    }
    while (count > 0) {
      std::size_t left = 0;
      for (std::size_t i = 0; i < count; ++i) {
        Walk& each = walks[active[i]];
        if (step<kBytes>(mmdb, each)) {
          __builtin_prefetch(nextRead<kBytes>(mmdb, each));
          active[left++] = active[i];
        }
      }
      count = left;
    }
  }

  // The same, but that a walk which stands where an earlier one of them
  // stands (the same node at the same bit), and whose address agrees with
  // that one's on every bit that one took, ends where it ended without a
  // read of its own: a log's clients come again and again, and the
  // addresses of one block (Teredo's 2001::/32) walk the same levels.
  template <int kBytes>
  void walkSharing(const MMDB_s& mmdb, Walk* walks, const std::uint8_t* active,
                   std::size_t count) const {
    std::array<std::uint8_t, kWalksSideBySide> leaders;
    std::array<std::uint8_t, kWalksSideBySide> followers;
    std::array<std::uint8_t, kWalksSideBySide> leaderOf;
    std::size_t leading = 0;
    std::size_t following = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Walk& walk = walks[active[i]];
      std::size_t j = 0;
      while (j < leading &&
             !(walks[leaders[j]].value == walk.value && walks[leaders[j]].bit == walk.bit &&
               walks[leaders[j]].limit == walk.limit)) {
        ++j;
      }
      if (j < leading) {
        leaderOf[following] = leaders[j];
        followers[following++] = active[i];
      } else {
        leaders[leading++] = active[i];
      }
    }
    walkSideBySide<kBytes>(mmdb, walks, leaders.data(), leading);
    std::size_t again = 0;
    for (std::size_t i = 0; i < following; ++i) {
      Walk& walk = walks[followers[i]];
      const Walk& leader = walks[leaderOf[i]];
      if (((walk.key ^ leader.key) >> static_cast<unsigned>(128 - leader.bit)) == 0) {
        walk.value = leader.value;
        walk.bit = leader.bit;
      } else {
        followers[again++] = followers[i];
      }
    }
    walkSideBySide<kBytes>(mmdb, walks, followers.data(), again);
  }

  // walkSharing() for the database's width of records.
  void walkGroup(const MMDB_s& mmdb, Walk* walks, const std::uint8_t* active,
                 std::size_t count) const {
    forNodeBytes(mmdb, [this, &mmdb, walks, active, count](auto bytes) {
      this->walkSharing<decltype(bytes)::value>(mmdb, walks, active, count);
    });
  }

  // The first step of the walks of `fromTable` (`tabled` places in
  // `walks` and `addresses`), IPv4 addresses at the IPv4 table's node, from
  // its entries fetched before; those that go on are put after the
  // `going` places of `active`. Returns how many it then holds.
  std::size_t takeIpv4Entries(const MMDB_s& mmdb, const Address* addresses, Walk* walks,
                              const std::uint8_t* fromTable, std::size_t tabled,
                              std::uint8_t* active, std::size_t going) const {
    for (std::size_t t = 0; t < tabled; ++t) {
      const std::size_t i = fromTable[t];
      Walk& walk = walks[i];
      const std::uint32_t entry = ipv4[addresses[i].v4().bits >> (32U - kStrideBits)];
      if (!takeEntry(mmdb, entry, walk) || goesOn(mmdb, walk)) {
        active[going++] = static_cast<std::uint8_t>(i);
      }
    }
    return going;
  }
};

// Building the tables reads the tree's top levels once (about a millisecond
// for a country database), which the tables give back after a few
// thousand look-ups.
constexpr std::uint32_t kLookupsBeforeShortcuts = 4096;

void GeoDatabase::prepareLookups() const {
  std::call_once(shortcutsBuilt_, [this] {
    const MMDB_s& mmdb = *mmdb_;
    forNodeBytes(mmdb, [&](auto bytes) {
      shortcuts_ = std::make_unique<Shortcuts>(Shortcuts::build<decltype(bytes)::value>(mmdb));
    });
    shortcutsReady_.store(true, std::memory_order_release);
  });
}

const GeoDatabase::Shortcuts* GeoDatabase::shortcuts(std::uint32_t lookups) const {
  if (shortcutsReady_.load(std::memory_order_acquire)) {
    return shortcuts_.get();
  }
  if (lookupsBefore_.fetch_add(lookups, std::memory_order_relaxed) < kLookupsBeforeShortcuts) {
    static const Shortcuts kNone;
    return &kNone;
  }
  prepareLookups();
  return shortcuts_.get();
}

bool GeoDatabase::startWalk(const Address& address, Walk& walk) const {
  const MMDB_s& mmdb = *mmdb_;
  const bool ipv4Database = mmdb.metadata.ip_version == 4;
  if (ipv4Database && !address.is4()) {
    return false;
  }
  if (address.is4() && !hasIpv4Subtree(mmdb)) {
    return false;
  }
  // 32 bits in an IPv4 database, else 128, an IPv4 address under ::/96.
  walk.limit = ipv4Database ? 32 : 128;
  walk.key = ipv4Database ? address.bits << 96U : address.bits;
  walk.bit = 0;
  walk.value = 0;
  if (address.is4() && !ipv4Database) {
    walk.bit = 96;
    walk.value = mmdb.ipv4_start_node.node_value;
  }
  return true;
}

void GeoDatabase::endWalk(const Address& address, const Walk& walk, GeoRecord& record) const {
  const MMDB_s& mmdb = *mmdb_;
  const bool ipv4Database = mmdb.metadata.ip_version == 4;
  const std::uint32_t reached = walk.value;
  const std::uint32_t nodeCount = mmdb.metadata.node_count;
  // A record past the data section, or into the separator before it.
  if (std::uint64_t{reached} >= std::uint64_t{nodeCount} + mmdb.data_section_size ||
      (reached > nodeCount && reached < nodeCount + kDataSectionSeparator)) {
    record.status = GeoStatus::kFault;
    record.fault = MMDB_strerror(MMDB_CORRUPT_SEARCH_TREE_ERROR);
    return;
  }
  const int length = address.is4() && !ipv4Database ? walk.bit - 96 : walk.bit;
  if (reached < nodeCount || length < 0 || length > address.width()) {
    record.status = GeoStatus::kFault;
    record.fault = "the search tree is deeper than an address";
    return;
  }
  record.network = networkOf(address, length);
  if (reached > nodeCount) {
    record.status = GeoStatus::kFound;
    record.offset = reached - nodeCount - static_cast<std::uint32_t>(kDataSectionSeparator);
  }
}

GeoRecord GeoDatabase::lookup(const Address& address) const {
  GeoRecord record;
  Walk walk;
  if (!startWalk(address, walk)) {
    return record;
  }
  const Shortcuts& tables = *shortcuts();
  const MMDB_s& mmdb = *mmdb_;
  forNodeBytes(mmdb, [&](auto bytes) { tables.walkToEnd<decltype(bytes)::value>(mmdb, walk); });
  endWalk(address, walk, record);
  return record;
}

void GeoDatabase::lookupEach(const Address* addresses, std::size_t count,
                             GeoRecord* records) const {
  const MMDB_s& mmdb = *mmdb_;
  const Shortcuts& tables =
      *shortcuts(static_cast<std::uint32_t>(std::min<std::size_t>(count, kLookupsBeforeShortcuts)));
  // Each filled before it is read: cleared, they would cost a look-up's
  // time again.
  std::array<Walk, kWalksSideBySide> walks;
  std::array<bool, kWalksSideBySide> started;
  std::array<std::uint8_t, kWalksSideBySide> active;
  for (std::size_t first = 0; first < count; first += kWalksSideBySide) {
    const std::size_t group = std::min(kWalksSideBySide, count - first);
    // Most addresses of a log are IPv4 ones, whose first step is an entry
    // of the IPv4 table: those are fetched first, and taken in a second
    // pass that does not ask where each walk stands.
    std::size_t going = 0;
    std::size_t tabled = 0;
    std::array<std::uint8_t, kWalksSideBySide> fromTable;
    for (std::size_t i = 0; i < group; ++i) {
      GeoRecord& record = records[first + i];
      record.status = GeoStatus::kNotHeld;
      record.network = Prefix{};
      record.offset = 0;
      record.fault.clear();
      Walk& walk = walks[i];
      started[i] = startWalk(addresses[first + i], walk);
      if (!started[i] || !Shortcuts::goesOn(mmdb, walk)) {
        continue;
      }
      if (addresses[first + i].is4() && walk.value == tables.ipv4Start && !tables.ipv4.empty()) {
        __builtin_prefetch(&tables.ipv4[addresses[first + i].v4().bits >> (32U - kStrideBits)]);
        fromTable[tabled++] = static_cast<std::uint8_t>(i);
      } else {
        active[going++] = static_cast<std::uint8_t>(i);
      }
    }
    going = tables.takeIpv4Entries(mmdb, addresses + first, walks.data(), fromTable.data(), tabled,
                                   active.data(), going);
    tables.walkGroup(mmdb, walks.data(), active.data(), going);
    for (std::size_t i = 0; i < group; ++i) {
      if (started[i]) {
        endWalk(addresses[first + i], walks[i], records[first + i]);
      }
    }
  }
}

GeoValue GeoDatabase::value(const GeoRecord& record, const std::vector<std::string>& path) const {
  GeoValue out;
  if (record.status != GeoStatus::kFound) {
    out.status = record.status;
    out.fault = record.fault;
    return out;
  }
  std::vector<const char*> words;
  words.reserve(path.size() + 1);
  for (const std::string& word : path) {
    words.push_back(word.c_str());
  }
  words.push_back(nullptr);
  MMDB_entry_s entry{mmdb_.get(), record.offset};
  MMDB_entry_data_s data{};
  const int status = MMDB_aget_value(&entry, &data, words.data());
  if (status == MMDB_LOOKUP_PATH_DOES_NOT_MATCH_DATA_ERROR ||
      status == MMDB_INVALID_LOOKUP_PATH_ERROR || (status == MMDB_SUCCESS && !data.has_data)) {
    return out;
  }
  if (status != MMDB_SUCCESS) {
    out.status = GeoStatus::kFault;
    out.fault = std::string(MMDB_strerror(status)) + " at '" + pathText(path) + "'";
    return out;
  }
  std::string fault;
  if (!valueText(*mmdb_, data, out.text, fault)) {
    out.status = GeoStatus::kFault;
    out.fault = fault + " at '" + pathText(path) + "'";
    out.text.clear();
    return out;
  }
  out.status = GeoStatus::kFound;
  out.json = data.type == MMDB_DATA_TYPE_MAP || data.type == MMDB_DATA_TYPE_ARRAY;
  return out;
}

namespace {

// The search tree walked depth first, left before right, so that networks
// come in address order.
class TreeWalk {
 public:
  TreeWalk(const MMDB_s& mmdb, const GeoDatabase::EachNetwork& each)
      : mmdb_(mmdb),
        each_(each),
        // A tree is visited once per node, but for the IPv4 subtree's
        // aliases; a tree whose nodes are shared more than that is broken
        // (a small file could lead to 2^128 networks otherwise).
        budget_(std::uint64_t{mmdb.metadata.node_count} * 4U + 1024U) {}

  // Walks from `node`, reached by the first `depth` bits of `bits`, in an
  // address space `width` bits wide.
  bool walk(std::uint32_t node, int depth, Family family, Uint128 bits, int width) {
    if (budget_ == 0) {
      fault = "the search tree is broken: its nodes lead to more networks than it has nodes";
      return false;
    }
    --budget_;
    if (depth >= width) {
      fault = "the search tree is broken: it is deeper than an address";
      return false;
    }
    MMDB_search_node_s searchNode{};
    // MMDB_read_node takes a non-const handle but only reads through it.
    const int status = MMDB_read_node(const_cast<MMDB_s*>(&mmdb_), node, &searchNode);
    if (status != MMDB_SUCCESS) {
      fault = "the search tree is broken at node " + std::to_string(node) + ": " +
              MMDB_strerror(status);
      return false;
    }
    const Uint128 rightBit = Uint128{1} << static_cast<unsigned>(width - depth - 1);
    return follow(searchNode.left_record, searchNode.left_record_type, searchNode.left_record_entry,
                  depth + 1, family, bits, width) &&
           follow(searchNode.right_record, searchNode.right_record_type,
                  searchNode.right_record_entry, depth + 1, family, bits | rightBit, width);
  }

  // The IPv4 subtree's start, which an IPv6 database also reaches from
  // ::ffff:0:0/96 and 2002::/16: walked once, as IPv4.
  std::uint32_t ipv4Start = 0;
  bool skipIpv4Start = false;
  std::string fault;

 private:
  bool follow(std::uint64_t record, std::uint8_t type, MMDB_entry_s entry, int depth, Family family,
              Uint128 bits, int width) {
    switch (type) {
      case MMDB_RECORD_TYPE_SEARCH_NODE:
        if (skipIpv4Start && record == ipv4Start) {
          return true;
        }
        return walk(static_cast<std::uint32_t>(record), depth, family, bits, width);
      case MMDB_RECORD_TYPE_EMPTY:
        return true;
      case MMDB_RECORD_TYPE_DATA: {
        GeoRecord found;
        found.status = GeoStatus::kFound;
        found.network = Prefix{Address{family, bits}, depth};
        found.offset = entry.offset;
        each_(found.network, found);
        return true;
      }
      default:
        fault = "the search tree is broken: a record points past the data section";
        return false;
    }
  }

  const MMDB_s& mmdb_;
  const GeoDatabase::EachNetwork& each_;
  std::uint64_t budget_;
};

}  // namespace

std::string GeoDatabase::forEachNetwork(const EachNetwork& each) const {
  TreeWalk walk(*mmdb_, each);
  const MMDB_s& mmdb = *mmdb_;
  if (mmdb.metadata.ip_version == 4) {
    walk.walk(0, 0, Family::kIpv4, 0, 32);
    return walk.fault;
  }
  const std::uint32_t start = mmdb.ipv4_start_node.node_value;
  const std::uint32_t nodeCount = mmdb.metadata.node_count;
  if (hasIpv4Subtree(mmdb)) {
    if (start < nodeCount) {
      if (!walk.walk(start, 0, Family::kIpv4, 0, 32)) {
        return walk.fault;
      }
    } else if (start > nodeCount) {
      // A record for all of IPv4 at ::/96.
      const std::uint64_t offset = std::uint64_t{start} - nodeCount - kDataSectionSeparator;
      if (offset >= mmdb.data_section_size) {
        return "the search tree is broken: a record points past the data section";
      }
      GeoRecord found;
      found.status = GeoStatus::kFound;
      found.network = Prefix{Address{Ipv4{0}}, 0};
      found.offset = static_cast<std::uint32_t>(offset);
      each(found.network, found);
    }
    walk.ipv4Start = start;
    walk.skipIpv4Start = start < nodeCount;
  }
  walk.walk(0, 0, Family::kIpv6, 0, 128);
  return walk.fault;
}

}  // namespace ipconv
