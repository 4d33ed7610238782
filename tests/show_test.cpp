// What `ipconv show` prints: the short IPv6 text against glibc's
// inet_ntop, which writes the form RFC 5952 recommends, over every place
// and length of a run of zero groups and over seeded random addresses; the
// forms shown for each kind of address; and every text it prints read back
// to the same value.
#include <arpa/inet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "address/address.h"
#include "address/address_type.h"
#include "address/carried_ipv4.h"
#include "address/network.h"
#include "address/result.h"
#include "address/reverse_dns.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "show/show_fields.h"

namespace {

using ipconv::Ipv6Groups;

std::string inetNtop(const Ipv6Groups& groups) {
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    bytes.at(2 * i) = static_cast<unsigned char>(groups.at(i) >> 8U);
    bytes.at(2 * i + 1) = static_cast<unsigned char>(groups.at(i) & 0xFFU);
  }
  std::array<char, INET6_ADDRSTRLEN> text{};
  return inet_ntop(AF_INET6, bytes.data(), text.data(), text.size());
}

// glibc also writes the deprecated IPv4-compatible addresses (the first 96
// bits zero) with a dotted tail, ::1.2.3.4; RFC 5952 does not ask for that.
bool isIpv4Compatible(const Ipv6Groups& groups) {
  for (std::size_t i = 0; i < 6; ++i) {
    if (groups.at(i) != 0) {
      return false;
    }
  }
  return groups.at(6) != 0 || groups.at(7) > 1;
}

void expectAsInetNtop(const Ipv6Groups& groups) {
  if (isIpv4Compatible(groups)) {
    return;
  }
  const std::string expected = inetNtop(groups);
  SCOPED_TRACE(expected);
  EXPECT_EQ(ipconv::textOf(ipconv::appendShortIpv6, ipconv::Ipv6::fromGroups(groups)), expected);
}

// Every run of zero groups, at every place, among groups of every width;
// a second, shorter run beside it decides which one "::" takes.
TEST(ShortIpv6Text, EveryZeroRunAgreesWithInetNtop) {
  const std::array<std::uint16_t, 4> fillers = {0x1, 0xab, 0xf00, 0xffff};
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length = 0; start + length <= 8; ++length) {
      for (const std::uint16_t filler : fillers) {
        Ipv6Groups groups{};
        for (std::size_t i = 0; i < 8; ++i) {
          groups.at(i) = i >= start && i < start + length ? 0 : filler;
        }
        expectAsInetNtop(groups);
        for (std::size_t other = 0; other + 1 < 8; ++other) {
          Ipv6Groups twoRuns = groups;
          twoRuns.at(other) = 0;
          twoRuns.at(other + 1) = 0;
          expectAsInetNtop(twoRuns);
        }
      }
    }
  }
}

TEST(ShortIpv6Text, RandomAddressesAgreeWithInetNtop) {
  std::mt19937 random(5952);
  for (int round = 0; round < 200000; ++round) {
    Ipv6Groups groups{};
    for (std::uint16_t& group : groups) {
      // Zero half the time, so that runs of every length turn up.
      group = static_cast<std::uint16_t>(random() % 2 == 0 ? 0 : random() >> (random() % 32));
    }
    if (random() % 8 == 0) {  // now and then an IPv4-mapped address
      groups = {0, 0, 0, 0, 0, 0xffff, groups.at(6), groups.at(7)};
    }
    expectAsInetNtop(groups);
  }
}

std::vector<std::string> labels(std::string_view address) {
  std::vector<std::string> result;
  const auto fields = ipconv::showFields(address);
  if (fields) {
    for (const ipconv::ShowField& field : fields.value()) {
      if (!field.label.empty()) {
        result.emplace_back(field.label);
      }
    }
  }
  return result;
}

std::string refusalOf(std::string_view address) {
  const auto fields = ipconv::showFields(address);
  return fields ? "accepted" : std::string(fields.refusal().message);
}

// Which forms each kind of address shows, whatever its spelling, and which
// reading refuses a text that is no address: IPv4's unless it holds a ':'.
TEST(ShowFields, EachKindShowsItsForms) {
  using Labels = std::vector<std::string>;
  const Labels what = {"PTR", "Type", "Global"};
  const auto join = [](Labels head, const Labels& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Labels ipv6Forms = {"IPv6", "Short IPv6", "Decimal", "Binary"};
  const Labels carriedType = {"IPv4 type", "IPv4 global"};
  const Labels ipv4 =
      join({"IPv4", "Decimal", "Hex", "Binary", "IPv4-mapped IPv6", "6to4 IPv6"}, what);
  const Labels ipv6 = join(ipv6Forms, what);
  const Labels mapped = join(join(join(ipv6Forms, {"Mapped IPv4"}), what), carriedType);
  const Labels sixToFour = join(join(join(ipv6Forms, {"6to4 IPv4"}), what), carriedType);
  const Labels compatible = join(join(join(ipv6Forms, {"Compatible IPv4"}), what), carriedType);
  const Labels teredo = join(
      join(join(ipv6Forms, {"Teredo client", "Teredo server", "Teredo port"}), what), carriedType);
  const Labels zoned = join({"IPv6", "Short IPv6", "Zone", "Decimal", "Binary"}, what);
  const Labels multicast = join(ipv6Forms, {"PTR", "Type", "Scope", "Global"});
  const Labels sixToFourAndIsatap =
      join(join(join(ipv6Forms, {"6to4 IPv4", "ISATAP IPv4"}), what),
           {"IPv4 type", "IPv4 global", "ISATAP type", "ISATAP global"});
  const Labels network = {"Network", "First",    "Last", "Addresses",
                          "Hosts",   "Previous", "Next", "Parent"};
  const Labels eui64 = join(join(ipv6Forms, {"MAC"}), what);
  const Labels sixToFourEui64 =
      join(join(join(ipv6Forms, {"MAC", "6to4 IPv4"}), what), carriedType);
  const Labels nat64Prefix =
      join(join(join(join(ipv6Forms, {"NAT64 IPv4"}), network), what), carriedType);
  const Labels ipv6Prefix = join(join(ipv6Forms, network), what);
  const Labels multicastPrefix = join(join(ipv6Forms, network), {"PTR", "Type", "Scope", "Global"});
  struct Row {
    const char* address;
    const Labels& expected;
    const char* note;
  };
  const std::vector<Row> rows = {
      {"192.168.1.1", ipv4, "a dotted quad"},
      {"010.001.000.099", ipv4, "leading zeros are decimal"},
      {"2001:db8::1", ipv6, "compressed"},
      {"::ffff:c0a8:101", mapped, "mapped, in groups"},
      {"::FFFF:192.168.1.1", mapped, "mapped, with a dotted tail in upper case"},
      {"0:0:0:0:0:ffff:c0a8:101", mapped, "mapped, in full"},
      {"2002:c0a8:0101:0:0:0:0:0", sixToFour, "6to4 as the menu writes it"},
      {"2002:c0a8:101::", sixToFour, "6to4 in RFC 5952 form"},
      {"2002:c0a8:101:ffff::1", sixToFour, "6to4 with subnet and host bits"},
      {"::1.2.3.4", compatible, "IPv4-compatible, deprecated but still carried"},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", teredo, "Teredo: client, server and port"},
      {"fe80::1%eth0", zoned, "a zone index, shown"},
      {"ff02::1", multicast, "IPv6 multicast: its scope"},
      {"ff0e::/16", multicastPrefix, "a multicast prefix that fixes the scope"},
      {"ff00::/12", ipv6Prefix, "one that does not: no scope"},
      {"2002:c0a8:101::5efe:a00:1", sixToFourAndIsatap, "two carriers, each with its type"},
      {"64:ff9b::a00:0/104", nat64Prefix, "a prefix carries the prefix of its network"},
      {"64:ff9b::a00:1/95", ipv6Prefix, "shorter than NAT64's block: carries none"},
      {"2001:0:4136:e378:8000:6300::/88", ipv6Prefix, "Teredo, stopping in the port"},
      {"fe80::211:22ff:fe33:4455", eui64, "a modified EUI-64 identifier: its MAC"},
      {"2002:c0a8:101:1:211:22ff:fe33:4455", sixToFourEui64, "6to4 leaves the identifier be"},
      {"::ffff:254.0.0.1", mapped, "ff:fe of a mapped address is its IPv4 address's"},
      {"2001:0:4136:e378:8000:63ff:fe00:1", teredo, "ff:fe of a Teredo client's inverted bits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.address) + " (" + row.note + ")");
    EXPECT_EQ(labels(row.address), row.expected);
  }
  EXPECT_EQ(refusalOf("1.2.3.256"), "byte 4 is above 255");
  EXPECT_EQ(refusalOf(""), "empty value");
  EXPECT_EQ(refusalOf("1::2::3"), "a second '::'");
  EXPECT_EQ(refusalOf("::1.2.3.999"), "byte 4 is above 255");
}

std::string fieldText(const std::vector<ipconv::ShowField>& fields, std::string_view key) {
  for (const ipconv::ShowField& field : fields) {
    if (field.key == key) {
      return field.text;
    }
  }
  return "(no " + std::string(key) + ")";
}

// Every address text that show prints (its reverse name and hex included)
// is read back, by the reading that takes it, to the address it was
// printed for; the carried IPv4
// address is the value's own, whatever the spelling.
TEST(ShowFields, EveryPrintedTextReadsBackToTheSameAddress) {
  std::mt19937_64 random(17);
  for (int round = 0; round < 20000; ++round) {
    const auto high = static_cast<ipconv::Uint128>(random());
    ipconv::Uint128 bits = (high << 64U) | random();
    switch (round % 4) {
      case 0:
        bits &= 0xFFFFFFFFU;  // an IPv4 address
        break;
      case 1:
        bits = (ipconv::Uint128{0xFFFFU} << 32U) | (bits & 0xFFFFFFFFU);  // mapped
        break;
      case 2:
        bits = (ipconv::Uint128{0x2002U} << 112U) | (bits >> 16U);  // 6to4
        break;
      default:
        break;
    }
    const ipconv::Address address =
        round % 4 == 0 ? ipconv::Address(ipconv::Ipv4{static_cast<std::uint32_t>(bits)})
                       : ipconv::Address(ipconv::Ipv6{bits});
    const std::string text = ipconv::textOf(ipconv::appendAddress, address);
    const auto fields = ipconv::showFields(text);
    ASSERT_TRUE(fields) << text;
    EXPECT_EQ(fieldText(fields.value(), "address"), text);
    const std::vector<std::string_view> keys =
        address.is4() ? std::vector<std::string_view>{"address"}
                      : std::vector<std::string_view>{"address", "full", "short"};
    for (const std::string_view key : keys) {
      const auto back = ipconv::readAddress(fieldText(fields.value(), key));
      ASSERT_TRUE(back) << text << " " << key;
      EXPECT_EQ(back.value(), address) << text << " " << key;
    }
    const auto named = ipconv::readPtrName(fieldText(fields.value(), "ptr"));
    ASSERT_TRUE(named) << text;
    EXPECT_EQ(named.value(), address) << text;
    if (address.is4()) {
      const auto hex = ipconv::readIpv4Hex(fieldText(fields.value(), "hex"));
      ASSERT_TRUE(hex) << text;
      EXPECT_EQ(hex.value(), address.v4()) << text;
    }
    if (address.is4()) {
      for (const std::string_view key : {"mapped", "6to4"}) {
        const auto back = ipconv::readIpv6(fieldText(fields.value(), key));
        ASSERT_TRUE(back) << text << " " << key;
        const auto carried = key == "mapped" ? ipconv::mappedIpv4(back.value())
                                             : ipconv::sixToFourIpv4(back.value());
        ASSERT_TRUE(carried.has_value());
        EXPECT_EQ(*carried, address.v4()) << text << " " << key;
      }
    } else if (round % 4 != 3) {
      const auto carried = ipconv::readIpv4(fieldText(fields.value(), "ipv4"));
      ASSERT_TRUE(carried) << text;
      EXPECT_EQ(carried.value().bits, round % 4 == 1 ? static_cast<std::uint32_t>(bits)
                                                     : static_cast<std::uint32_t>(bits >> 80U));
    }
  }
}

// Every name and RFC of the registries is printable ASCII without a quote
// or a backslash, so that JSON's "carried" objects, a table's cells and
// env's quotes carry them as the text lines show them.
TEST(ShowFields, RegistryWordsNeedNoJsonEscape) {
  for (std::size_t i = 0; i < ipconv::kSpecialBlockCount; ++i) {
    const ipconv::SpecialBlock& row = ipconv::kSpecialBlocks[i];
    for (const std::string_view word : {row.name, row.rfc}) {
      SCOPED_TRACE(std::string(word));
      for (const char c : word) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7F && c != '"' && c != '\\');
      }
    }
  }
}

}  // namespace
