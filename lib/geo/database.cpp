#include "geo/database.h"

#include <maxminddb.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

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

// The address as the socket address libmaxminddb looks up.
union SocketAddress {
  sockaddr base;
  sockaddr_in v4;
  sockaddr_in6 v6;
};

SocketAddress socketAddressOf(const Address& address) {
  SocketAddress out{};
  if (address.is4()) {
    out.v4.sin_family = AF_INET;
    const std::uint32_t bits = address.v4().bits;
    const std::array<std::uint8_t, 4> bytes{
        static_cast<std::uint8_t>(bits >> 24U), static_cast<std::uint8_t>(bits >> 16U),
        static_cast<std::uint8_t>(bits >> 8U), static_cast<std::uint8_t>(bits)};
    std::memcpy(&out.v4.sin_addr, bytes.data(), bytes.size());
  } else {
    out.v6.sin6_family = AF_INET6;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(address.bits >> (120U - 8U * i));
    }
    std::memcpy(&out.v6.sin6_addr, bytes.data(), bytes.size());
  }
  return out;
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

GeoRecord GeoDatabase::lookup(const Address& address) const {
  GeoRecord record;
  const bool ipv4InIpv6 = address.is4() && mmdb_->metadata.ip_version == 6;
  if (address.is4() && !hasIpv4Subtree(*mmdb_)) {
    return record;
  }
  const SocketAddress socket = socketAddressOf(address);
  int error = MMDB_SUCCESS;
  const MMDB_lookup_result_s result = MMDB_lookup_sockaddr(mmdb_.get(), &socket.base, &error);
  if (error == MMDB_IPV6_LOOKUP_IN_IPV4_DATABASE_ERROR) {
    return record;
  }
  if (error != MMDB_SUCCESS) {
    record.status = GeoStatus::kFault;
    record.fault = MMDB_strerror(error);
    return record;
  }
  int length = result.netmask;
  if (ipv4InIpv6) {
    length = length >= 96 ? length - 96 : 0;
  }
  if (length < 0 || length > address.width()) {
    record.status = GeoStatus::kFault;
    record.fault = "the search tree is deeper than an address";
    return record;
  }
  record.network = networkOf(address, length);
  if (result.found_entry) {
    record.status = GeoStatus::kFound;
    record.offset = result.entry.offset;
  }
  return record;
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
