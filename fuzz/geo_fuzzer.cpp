// Any bytes opened as a MaxMind DB file: refused with a message that names
// the file, or opened and then looked up, walked and read without a crash,
// a hang or a value outside what was asked; each look-up the same after the
// tables of the tree's first levels are built as before, faults included,
// and the same made side by side with the others. Under ASan and UBSan
// (make fuzz, with the library compiled from source) a read outside the file stops it.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "address/address.h"
#include "geo/database.h"
#include "geo/fields.h"
#include "geo/networks.h"

namespace {

bool contains(const ipconv::Prefix& network, const ipconv::Address& address) {
  return network.address.family == address.family &&
         (address.bits & ~network.hostBits()) == network.network().bits;
}

bool same(const ipconv::GeoRecord& a, const ipconv::GeoRecord& b) {
  return a.status == b.status && a.network == b.network && a.offset == b.offset &&
         a.fault == b.fault;
}

// The addresses looked up side by side (lookupEach) as one at a time.
template <std::size_t N>
void sameSideBySide(const ipconv::GeoDatabase& database, const ipconv::Address (&addresses)[N],
                    const std::array<ipconv::GeoRecord, N>& walked, const char* when) {
  std::array<ipconv::GeoRecord, N> each;
  database.lookupEach(addresses, N, each.data());
  for (std::size_t i = 0; i < N; ++i) {
    if (!same(each[i], walked[i])) {
      std::fprintf(stderr, "look-up %zu %s: side by side another answer: %s / %s\n", i, when,
                   each[i].fault.c_str(), walked[i].fault.c_str());
      std::abort();
    }
  }
}

// Each look-up of the addresses the same after the tables are built as
// before them, when it walked the whole way, and the same side by side.
template <std::size_t N>
void sameWithTables(const ipconv::GeoDatabase& database, const ipconv::Address (&addresses)[N]) {
  std::array<ipconv::GeoRecord, N> walked;
  for (std::size_t i = 0; i < N; ++i) {
    walked[i] = database.lookup(addresses[i]);
  }
  sameSideBySide(database, addresses, walked, "before the tables");
  database.prepareLookups();
  for (std::size_t i = 0; i < N; ++i) {
    const ipconv::GeoRecord record = database.lookup(addresses[i]);
    if (!same(record, walked[i])) {
      std::fprintf(stderr, "look-up %zu: the tables give another answer: %s / %s\n", i,
                   record.fault.c_str(), walked[i].fault.c_str());
      std::abort();
    }
  }
  sameSideBySide(database, addresses, walked, "with the tables");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char name[] = "/tmp/ipconv-geo-fuzz-XXXXXX";
  const int descriptor = mkstemp(name);
  if (descriptor < 0) {
    std::abort();
  }
  if (size > 0 && write(descriptor, data, size) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  close(descriptor);

  const ipconv::GeoOpened opened = ipconv::GeoDatabase::open(name);
  if (!opened.database) {
    if (opened.error.rfind(name, 0) != 0) {
      std::abort();  // a refusal always names the file
    }
  } else {
    const ipconv::GeoDatabase& database = *opened.database;
    // Addresses taken from the input's first bytes, and the ends of each
    // family's space.
    ipconv::Uint128 bits = 0;
    for (std::size_t i = 0; i < size && i < 16; ++i) {
      bits = (bits << 8U) | data[i];
    }
    const ipconv::Address addresses[] = {
        ipconv::Ipv4{static_cast<std::uint32_t>(bits)}, ipconv::Ipv6{bits}, ipconv::Ipv4{0},
        ipconv::Ipv6{~ipconv::Uint128{0}}, ipconv::Ipv6{(ipconv::Uint128{0xFFFFU} << 32U) | 1U}};
    for (const ipconv::Address& address : addresses) {
      const ipconv::GeoLookup lookup = ipconv::lookupWithCarried(database, address);
      if (lookup.self.status == ipconv::GeoStatus::kFound &&
          !contains(lookup.self.network, address)) {
        std::abort();
      }
      (void)database.value(database.lookup(address), {});
    }
    sameWithTables(database, addresses);
    std::size_t networks = 0;
    (void)database.forEachNetwork(
        [&](const ipconv::Prefix& network, const ipconv::GeoRecord& record) {
          ++networks;
          if (!(record.network == network)) {
            std::abort();
          }
          (void)ipconv::readFields(database, record);
        });
    (void)ipconv::selectNetworks(database, ipconv::GeoSelection{{"DE"}, {3320}});
  }
  std::remove(name);
  return 0;
}
