// What `ipconv show` prints: the short IPv6 text against glibc's
// inet_ntop, which writes the form RFC 5952 recommends, over every place
// and length of a run of zero groups and over seeded random addresses; and
// the forms shown for each kind of address.
#include <arpa/inet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convert/address_forms.h"
#include "gtest/gtest.h"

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
  EXPECT_EQ(ipconv::shortIpv6Text(groups), expected);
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
  const auto forms = ipconv::addressForms(address);
  if (forms) {
    for (const ipconv::AddressForm& form : forms.value()) {
      result.emplace_back(form.label);
    }
  }
  return result;
}

// Which forms each kind of address shows, and which message refuses a text
// that is no address: the IPv4 one unless the text holds a ':'.
TEST(AddressForms, EachKindShowsItsForms) {
  using Labels = std::vector<std::string>;
  const Labels ipv4 = {"IPv4", "IPv4-mapped IPv6", "6to4 IPv6", "Decimal", "Binary"};
  const Labels ipv6 = {"IPv6", "Short IPv6", "Decimal", "Binary"};
  EXPECT_EQ(labels("192.168.1.1"), ipv4);
  EXPECT_EQ(labels("1.2.3.4"), ipv4) << "a dotted quad is IPv4 first";
  EXPECT_EQ(labels("2001:db8::1"), ipv6);
  Labels mapped = ipv6;
  mapped.emplace_back("Mapped IPv4");
  EXPECT_EQ(labels("::ffff:c0a8:101"), mapped);
  Labels sixToFour = ipv6;
  sixToFour.emplace_back("6to4 IPv4");
  EXPECT_EQ(labels("2002:c0a8:0101:0:0:0:0:0"), sixToFour);
  EXPECT_EQ(labels("2002:c0a8:101::"), ipv6) << "entry 4 takes only its one form";

  EXPECT_EQ(ipconv::addressForms("1.2.3.256").refusal().message, "Invalid IPv4 address");
  EXPECT_EQ(ipconv::addressForms("").refusal().message, "Invalid IPv4 address");
  EXPECT_EQ(ipconv::addressForms("1::2::3").refusal().message, "Invalid IPv6 address");
  EXPECT_EQ(ipconv::addressForms("::1.2.3.999").refusal().message, "Invalid IPv6 address");
  // The menu's IPv6 form takes no dotted tail straight after "::", so show
  // refuses what its own short form writes for a mapped address.
  EXPECT_EQ(ipconv::addressForms("::ffff:1.2.3.4").refusal().message, "Invalid IPv6 address");
}

}  // namespace
