// Databases that are not what they claim: refused at open with a message
// that names the file, or opened with each fault kept to the look-up that
// meets it. MaxMind's broken test databases, files made here, and every cut
// and damaged copy of a small good one, which run under ASan in
// `make sanitize` to show that no look-up, walk or read leaves the file.
// Every look-up is also held to libmaxminddb's own (MMDB_lookup_sockaddr),
// which the layer's walk of the search tree stands in for.
#include <gtest/gtest.h>
#include <maxminddb.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "address/address.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "geo/database.h"
#include "geo/fields.h"
#include "geo/networks.h"

namespace {

using ipconv::Address;
using ipconv::GeoDatabase;
using ipconv::GeoOpened;
using ipconv::GeoStatus;

const std::string kData = IPCONV_MMDB_TEST_DATA;

std::string testDatabase(const std::string& name) { return kData + "/" + name; }

Address addressOf(const char* text) { return ipconv::readAddress(text).value(); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch directory of this test's own, removed at the end.
class ScratchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ipconv-geo-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  [[nodiscard]] std::string write(const std::string& name, const std::string& bytes) const {
    std::string file = (dir_ / name).string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }
  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

bool contains(const ipconv::Prefix& network, const Address& address) {
  return network.address.family == address.family &&
         (address.bits & ~network.hostBits()) == network.network().bits;
}

// Valid UTF-8 with no control character: what a field may hold, whatever
// the file's bytes are.
bool cleanText(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x20U || lead == 0x7FU) {
      return false;
    }
    std::size_t length = 1;
    if (lead >= 0xF0U && lead <= 0xF4U) {
      length = 4;
    } else if (lead >= 0xE0U) {
      length = 3;
    } else if (lead >= 0xC2U) {
      length = 2;
    } else if (lead >= 0x80U) {
      return false;
    }
    if (i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

bool cleanFields(const ipconv::GeoFields& fields) {
  const std::initializer_list<const std::string*> texts = {
      &fields.countryCode, &fields.countryName, &fields.continentCode,
      &fields.city,        &fields.region,      &fields.asOrganization};
  return std::all_of(texts.begin(), texts.end(),
                     [](const std::string* text) { return cleanText(*text); });
}

// The database's look-up of the address against libmaxminddb's: the same
// record and network, nothing where it finds nothing, and a fault where it
// fails or gives an entry outside the data section (a tree deeper than an
// address, a record into the separator), which it does not check.
void expectLookupAsLibmaxminddb(const GeoDatabase& database, const Address& address,
                                const std::string& what) {
  std::string where = what + ": ";
  ipconv::appendAddress(where, address);
  const ipconv::GeoRecord record = database.lookup(address);
  const MMDB_s& mmdb = database.handle();
  const bool ipv6Database = mmdb.metadata.ip_version == 6;
  if (address.is4() && ipv6Database && mmdb.ipv4_start_node.netmask != 96) {
    // No IPv4 subtree: libmaxminddb answers with whatever holds ::/96.
    EXPECT_EQ(record.status, GeoStatus::kNotHeld) << where;
    return;
  }
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* socket = nullptr;
  if (address.is4()) {
    v4.sin_family = AF_INET;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&v4.sin_addr);
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<std::uint8_t>(address.bits >> (24U - 8U * static_cast<unsigned>(i)));
    }
    socket = reinterpret_cast<const sockaddr*>(&v4);
  } else {
    v6.sin6_family = AF_INET6;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&v6.sin6_addr);
    for (int i = 0; i < 16; ++i) {
      bytes[i] = static_cast<std::uint8_t>(address.bits >> (120U - 8U * static_cast<unsigned>(i)));
    }
    socket = reinterpret_cast<const sockaddr*>(&v6);
  }
  int error = MMDB_SUCCESS;
  const MMDB_lookup_result_s result = MMDB_lookup_sockaddr(&mmdb, socket, &error);
  if (error == MMDB_IPV6_LOOKUP_IN_IPV4_DATABASE_ERROR) {
    EXPECT_EQ(record.status, GeoStatus::kNotHeld) << where;
    return;
  }
  if (error != MMDB_SUCCESS) {
    EXPECT_EQ(record.status, GeoStatus::kFault) << where;
    EXPECT_EQ(record.fault, MMDB_strerror(error)) << where;
    return;
  }
  if (result.found_entry && result.entry.offset >= mmdb.data_section_size) {
    EXPECT_EQ(record.status, GeoStatus::kFault) << where;
    return;
  }
  ASSERT_NE(record.status, GeoStatus::kFault) << where << ": " << record.fault;
  EXPECT_EQ(record.status, result.found_entry ? GeoStatus::kFound : GeoStatus::kNotHeld) << where;
  EXPECT_EQ(record.network.length, result.netmask - (address.is4() && ipv6Database ? 96 : 0))
      << where;
  EXPECT_TRUE(contains(record.network, address)) << where;
  if (result.found_entry) {
    EXPECT_EQ(record.offset, result.entry.offset) << where;
  }
}

// lookupEach() over the addresses, in groups smaller than its own, as large
// and larger, the walks of different lengths side by side: each record as
// lookup() gives it, faults included, whatever the record held before.
void expectEachAsLookup(const GeoDatabase& database, const std::vector<Address>& addresses,
                        const std::string& what) {
  std::vector<ipconv::GeoRecord> one;
  one.reserve(addresses.size());
  for (const Address& address : addresses) {
    one.push_back(database.lookup(address));
  }
  for (const std::size_t group : {std::size_t{1}, std::size_t{5}, std::size_t{32}, std::size_t{33},
                                  std::size_t{100}, addresses.size()}) {
    ipconv::GeoRecord stale;
    stale.status = GeoStatus::kFault;
    stale.network = ipconv::Prefix{addressOf("10.0.0.0"), 8};
    stale.offset = 77;
    stale.fault = "stale";
    std::vector<ipconv::GeoRecord> each(addresses.size(), stale);
    for (std::size_t first = 0; first < addresses.size(); first += group) {
      database.lookupEach(addresses.data() + first, std::min(group, addresses.size() - first),
                          each.data() + first);
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      std::string where = what + ", groups of " + std::to_string(group) + ": ";
      ipconv::appendAddress(where, addresses[i]);
      EXPECT_EQ(each[i].status, one[i].status) << where;
      EXPECT_EQ(each[i].network, one[i].network) << where;
      EXPECT_EQ(each[i].offset, one[i].offset) << where;
      EXPECT_EQ(each[i].fault, one[i].fault) << where;
    }
  }
}

// What any database that opened must bear: every look-up gives a network
// holding the address or says nothing, no fault is silent, and the walk
// and the selection end, with their networks each one a look-up confirms.
void expectSane(const GeoDatabase& database, const std::string& what) {
  const Address probes[] = {addressOf("0.0.0.0"),
                            addressOf("1.1.1.1"),
                            addressOf("1.1.1.32"),
                            addressOf("2.125.160.216"),
                            addressOf("81.2.69.160"),
                            addressOf("255.255.255.255"),
                            addressOf("::"),
                            addressOf("::1.1.1.1"),
                            addressOf("::ffff:1.1.1.1"),
                            addressOf("2001:218::1"),
                            addressOf("2a02:ff40::1"),
                            addressOf("64:ff9b::1.1.1.1"),
                            addressOf("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")};
  // A few look-ups walk the whole way; a run of many takes the first
  // levels from tables built from the tree: both held to libmaxminddb.
  for (const Address& address : probes) {
    expectLookupAsLibmaxminddb(database, address, what);
  }
  const std::vector<Address> group(std::begin(probes), std::end(probes));
  expectEachAsLookup(database, group, what);
  database.prepareLookups();
  expectEachAsLookup(database, group, what + " (tables)");
  for (const Address& address : probes) {
    expectLookupAsLibmaxminddb(database, address, what + " (tables)");
    const ipconv::GeoLookup lookup = ipconv::lookupWithCarried(database, address);
    for (const ipconv::GeoAnswer* answer : {&lookup.self, &lookup.ofCarried}) {
      if (answer->status == GeoStatus::kFound) {
        EXPECT_TRUE(cleanFields(answer->fields)) << what;
      }
      if (answer->status == GeoStatus::kFault) {
        EXPECT_FALSE(answer->fault.empty()) << what;
        EXPECT_TRUE(cleanText(answer->fault)) << what;
      }
    }
    if (lookup.self.status == GeoStatus::kFound) {
      EXPECT_TRUE(contains(lookup.self.network, address)) << what;
    }
    const ipconv::GeoValue value = database.value(database.lookup(address), {"country"});
    EXPECT_TRUE(cleanText(value.text)) << what;
  }
  std::size_t walked = 0;
  const std::string fault =
      database.forEachNetwork([&](const ipconv::Prefix& network, const ipconv::GeoRecord& record) {
        ++walked;
        EXPECT_EQ(record.network, network) << what;
        const ipconv::GeoAnswer answer = ipconv::readFields(database, record);
        EXPECT_NE(answer.status, GeoStatus::kNotHeld) << what;
        if (answer.status == GeoStatus::kFound) {
          EXPECT_TRUE(cleanFields(answer.fields)) << what;
        }
      });
  EXPECT_TRUE(cleanText(fault)) << what;
  EXPECT_LE(walked, std::size_t{database.metadata().nodeCount} * 4U + 1024U) << what;
  (void)ipconv::selectNetworks(database, ipconv::GeoSelection{{"GB", "de"}, {1221}});
}

TEST_F(ScratchFiles, RefusedAtOpenNamingTheFile) {
  const std::string text = write("notes.mmdb", "not a database\n");
  const std::string empty = write("empty.mmdb", "");
  const std::string good = readFile(testDatabase("GeoIP2-Country-Test.mmdb"));
  ASSERT_GT(good.size(), 1000U);
  const std::string halved = write("halved.mmdb", good.substr(0, good.size() / 2));
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {path("missing.mmdb"), "cannot read the file"},
      {path(""), "cannot read the file"},  // the scratch directory itself
      {empty, "not a MaxMind DB file"},
      {text, "not a MaxMind DB file"},
      {halved, "not a MaxMind DB file"},
      {testDatabase("GeoIP2-City-Test-Invalid-Node-Count.mmdb"), "MaxMind DB"},
  };
  for (const auto& c : cases) {
    const GeoOpened opened = GeoDatabase::open(c.path);
    EXPECT_EQ(opened.database, nullptr) << c.path;
    EXPECT_EQ(opened.error.rfind(c.path + ": ", 0), 0U) << opened.error;
    EXPECT_NE(opened.error.find(c.says), std::string::npos) << opened.error;
  }
  EXPECT_EQ(GeoDatabase::open("").database, nullptr);
  EXPECT_FALSE(GeoDatabase::open("").error.empty());
}

// A search tree whose metadata claim more nodes than the file has room for
// would send look-ups past the end: refused, though libmaxminddb opens it.
TEST_F(ScratchFiles, TreeLargerThanTheFileRefused) {
  std::string bytes = readFile(testDatabase("MaxMind-DB-test-ipv4-24.mmdb"));
  const std::string key = "node_count";
  const std::size_t at = bytes.rfind(key);
  ASSERT_NE(at, std::string::npos);
  // The value follows the key: an uint32 of up to 4 bytes (type 6), made
  // the largest its length allows.
  const std::size_t valueAt = at + key.size();
  const auto control = static_cast<unsigned char>(bytes[valueAt]);
  ASSERT_EQ(control >> 5U, 6U);
  for (std::size_t i = 1; i <= (control & 0x1FU); ++i) {
    bytes[valueAt + i] = '\xff';
  }
  const std::string file = write("huge-tree.mmdb", bytes);
  const GeoOpened opened = GeoDatabase::open(file);
  EXPECT_EQ(opened.database, nullptr);
  EXPECT_EQ(opened.error.rfind(file + ": ", 0), 0U) << opened.error;
}

TEST(GeoBrokenDatabases, BrokenPointersFaultTheirOwnLookupsOnly) {
  const GeoOpened opened =
      GeoDatabase::open(testDatabase("MaxMind-DB-test-broken-pointers-24.mmdb"));
  ASSERT_NE(opened.database, nullptr) << opened.error;
  const GeoDatabase& database = *opened.database;
  const struct {
    const char* address;
    GeoStatus status;
  } cases[] = {
      {"1.1.1.1", GeoStatus::kFound},     {"1.1.1.9", GeoStatus::kFound},
      {"1.1.1.16", GeoStatus::kFault},  // the record points outside the data
      {"1.1.1.32", GeoStatus::kFault},  // the tree points outside the data
      {"1.1.1.33", GeoStatus::kNotHeld},  {"1.1.1.200", GeoStatus::kNotHeld},
      {"::1.1.1.1", GeoStatus::kNotHeld},  // an IPv4 database holds no IPv6
  };
  for (const auto& c : cases) {
    const ipconv::GeoAnswer answer = ipconv::lookupFields(database, addressOf(c.address));
    EXPECT_EQ(answer.status, c.status) << c.address << ": " << answer.fault;
    EXPECT_EQ(answer.fault.empty(), c.status != GeoStatus::kFault) << c.address;
  }
  EXPECT_NE(database.forEachNetwork([](const ipconv::Prefix&, const ipconv::GeoRecord&) {}), "");
  EXPECT_NE(ipconv::selectNetworks(database, ipconv::GeoSelection{{"DE"}, {}}).fault, "");
  expectSane(database, "broken pointers");
}

TEST(GeoBrokenDatabases, BrokenSearchTreeFaultsTheWalk) {
  const GeoOpened opened =
      GeoDatabase::open(testDatabase("MaxMind-DB-test-broken-search-tree-24.mmdb"));
  ASSERT_NE(opened.database, nullptr) << opened.error;
  const GeoDatabase& database = *opened.database;
  EXPECT_EQ(ipconv::lookupFields(database, addressOf("1.1.1.1")).status, GeoStatus::kFound);
  const std::string fault =
      database.forEachNetwork([](const ipconv::Prefix&, const ipconv::GeoRecord&) {});
  EXPECT_NE(fault.find("search tree is broken"), std::string::npos) << fault;
  expectSane(database, "broken search tree");
}

TEST(GeoBrokenDatabases, BrokenDoubleIsAFaultNotAValue) {
  const GeoOpened opened =
      GeoDatabase::open(testDatabase("GeoIP2-City-Test-Broken-Double-Format.mmdb"));
  ASSERT_NE(opened.database, nullptr) << opened.error;
  const GeoDatabase& database = *opened.database;
  const ipconv::GeoRecord record = database.lookup(addressOf("2a02:ff40::1"));
  ASSERT_EQ(record.status, GeoStatus::kFound);
  const ipconv::GeoValue latitude = database.value(record, {"location", "latitude"});
  EXPECT_EQ(latitude.status, GeoStatus::kFault);
  EXPECT_EQ(latitude.text, "");
  EXPECT_NE(latitude.fault.find("location latitude"), std::string::npos) << latitude.fault;
  EXPECT_EQ(ipconv::readFields(database, record).status, GeoStatus::kFault);
  expectSane(database, "broken double");
}

// One family only: the other is not held, and that is no fault.
TEST(GeoBrokenDatabases, OneFamilyDatabasesAnswerNothingForTheOther) {
  const GeoOpened noIpv4 = GeoDatabase::open(testDatabase("MaxMind-DB-no-ipv4-search-tree.mmdb"));
  ASSERT_NE(noIpv4.database, nullptr) << noIpv4.error;
  EXPECT_EQ(ipconv::lookupFields(*noIpv4.database, addressOf("1.2.3.4")).status,
            GeoStatus::kNotHeld);
  const ipconv::GeoLookup mapped =
      ipconv::lookupWithCarried(*noIpv4.database, addressOf("::ffff:1.2.3.4"));
  EXPECT_EQ(mapped.carrier, ipconv::GeoCarrier::kMapped);
  EXPECT_EQ(mapped.self.status, GeoStatus::kFound);  // ::/64 holds the carrier
  EXPECT_EQ(mapped.ofCarried.status, GeoStatus::kNotHeld);

  const GeoOpened ipv4 = GeoDatabase::open(testDatabase("MaxMind-DB-test-ipv4-24.mmdb"));
  ASSERT_NE(ipv4.database, nullptr) << ipv4.error;
  EXPECT_EQ(ipv4.database->lookup(addressOf("2001:db8::1")).status, GeoStatus::kNotHeld);
  EXPECT_EQ(ipv4.database->lookup(addressOf("1.1.1.1")).status, GeoStatus::kFound);
}

// Every prefix of a small good database, and copies with a byte changed or
// a run of bytes taken out anywhere: each refused naming the file, or sane.
TEST_F(ScratchFiles, EveryCutAndDamagedCopy) {
  const std::string good = readFile(testDatabase("MaxMind-DB-test-decoder.mmdb"));
  ASSERT_GT(good.size(), 1000U);
  std::size_t opened = 0;
  std::size_t refused = 0;
  const auto check = [&](const std::string& bytes, const std::string& what) {
    // A new file each time: ext4 flushes a file rewritten in place.
    const std::string file = write("damaged-" + std::to_string(opened + refused) + ".mmdb", bytes);
    const GeoOpened result = GeoDatabase::open(file);
    if (result.database) {
      ++opened;
      expectSane(*result.database, what);
    } else {
      ++refused;
      EXPECT_EQ(result.error.rfind(file + ": ", 0), 0U) << what << ": " << result.error;
    }
    std::filesystem::remove(file);
  };
  for (std::size_t size = 0; size < good.size(); size += 3) {
    check(good.substr(0, size), "cut at " + std::to_string(size));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ 0xA5U);
    check(bytes, "byte " + std::to_string(at) + " changed");
  }
  for (std::size_t at = 0; at + 16 < good.size(); at += 5) {
    check(good.substr(0, at) + good.substr(at + 16), "16 bytes out at " + std::to_string(at));
  }
  EXPECT_GT(opened, 0U);
  EXPECT_GT(refused, 0U);
}

// Every test database, good and broken: seeded random addresses of both
// families, anywhere and under the places where an IPv6 tree holds IPv4
// (::/96, ::ffff:0:0/96, 2001::/32, 2002::/16), and each walked network's
// first and last address and the ones just outside it.
TEST(GeoLookupOracle, EveryTestDatabaseAsLibmaxminddb) {
  std::size_t databases = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kData)) {
    if (entry.path().extension() != ".mmdb") {
      continue;
    }
    const GeoOpened opened = GeoDatabase::open(entry.path().string());
    if (!opened.database) {
      continue;
    }
    ++databases;
    const GeoDatabase& database = *opened.database;
    const std::string what = entry.path().filename().string();
    std::mt19937_64 random(20261218);
    const auto bits128 = [&random] {
      return (ipconv::Uint128{random()} << 64U) | ipconv::Uint128{random()};
    };
    const ipconv::Uint128 carriers[] = {0, ipconv::Uint128{0xFFFF} << 32U,
                                        ipconv::Uint128{0x20010000} << 96U,
                                        ipconv::Uint128{0x2002} << 112U};
    // Also looked up side by side at the end, IPv4 and IPv6 mixed.
    std::vector<Address> looked;
    const auto expectAsLibmaxminddb = [&](const Address& address) {
      expectLookupAsLibmaxminddb(database, address, what);
      looked.push_back(address);
    };
    for (int i = 0; i < 4000; ++i) {
      expectAsLibmaxminddb(Address{ipconv::Ipv4{static_cast<std::uint32_t>(random())}});
      expectAsLibmaxminddb(Address{ipconv::Ipv6{bits128()}});
      const ipconv::Uint128 carrier = carriers[i % 4];
      const ipconv::Uint128 below =
          i % 4 == 2 ? ipconv::hostMask(128, 32) : ipconv::hostMask(128, 96);
      expectAsLibmaxminddb(Address{ipconv::Ipv6{carrier | (bits128() & below)}});
    }
    std::size_t networks = 0;
    (void)database.forEachNetwork([&](const ipconv::Prefix& network, const ipconv::GeoRecord&) {
      if (++networks > 5000) {
        return;
      }
      const Address first = network.network();
      const Address last = network.last();
      for (const Address& address : {first, last}) {
        expectAsLibmaxminddb(address);
      }
      const ipconv::Uint128 top = ipconv::hostMask(first.width(), 0);
      if (first.bits > 0) {
        expectAsLibmaxminddb(Address{first.family, first.bits - 1});
      }
      if (last.bits < top) {
        expectAsLibmaxminddb(Address{last.family, last.bits + 1});
      }
    });
    expectEachAsLookup(database, looked, what);
  }
  EXPECT_GT(databases, 20U);
}

}  // namespace
