// Anonymizing: a table per family and per carrier of what each address
// becomes, and seeded random log lines held to what must hold whatever
// they are: every byte around the addresses as it was, each address read
// back in its family with its kept bits as they were, and no address in
// the output, nor any IPv4 address carried in one, with a bit set past
// the kept ones, unless it is not global and is to be kept.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/carried_ipv4.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "gtest/gtest.h"
#include "text/address_finder.h"
#include "text/anonymize.h"

namespace {

using ipconv::Address;
using ipconv::AnonymizeOptions;
using ipconv::Uint128;

// anonymize reads ADDRESS.PORT as tcpdump writes it.
constexpr ipconv::FinderOptions kPortsAfterDots{true};

std::string anonymizedLine(std::string_view line, const AnonymizeOptions& options) {
  std::string out;
  ipconv::appendAnonymized(out, line, options);
  return out;
}

struct Case {
  const char* line;
  const char* expected;
  int ipv4 = 24;
  int ipv6 = 48;
  bool keepNonGlobal = false;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& each : cases) {
    const AnonymizeOptions options{{each.ipv4, each.ipv6}, each.keepNonGlobal};
    EXPECT_EQ(anonymizedLine(each.line, options), each.expected)
        << each.line << " with " << each.ipv4 << "/" << each.ipv6
        << (each.keepNonGlobal ? " keeping non-global" : "");
  }
}

TEST(Anonymize, Ipv4) {
  expectCases({
      {"192.168.1.77", "192.168.1.0"},
      {"192.168.1.77", "192.168.0.0", 16},
      {"192.168.1.77", "0.0.0.0", 0},
      {"192.168.1.77", "192.168.1.76", 31},
      {"192.168.1.77", "192.168.1.77", 32},
      {"010.001.002.003", "10.1.2.0"},
      {"010.001.002.000", "010.001.002.000"},  // unchanged: its text as written
      {"GET 1.2.3.4:80 host 5.6.7.8. v1.2.3.4 1.2.3.4.5 x",
       "GET 1.2.3.0:80 host 5.6.7.0. v1.2.3.4 1.2.3.0.5 x"},
      {"10.0.0.1-10.0.0.9,10.2.3.4/8", "10.0.0.0-10.0.0.0,10.2.3.0/8"},
  });
}

TEST(Anonymize, Ipv6WithoutCarrier) {
  expectCases({
      {"2001:db8:1:2::5", "2001:db8:1::"},
      {"2001:DB8:0001:0002:0000:0000:0000:0005", "2001:db8:1::"},
      {"[2001:db8:aaaa:bbbb::1]:443", "[2001:db8:aaaa::]:443"},
      {"2001:db8:aaaa:bbbb::1", "2001:db8:aaaa:bb00::", 24, 56},
      {"2001:db8:aaaa:bbbb::1", "::", 24, 0},
      {"2001:db8:aaaa:bbbb::1", "2001:db8:aaaa:bbbb::1", 24, 128},
      {"fe80::1%eth0 x", "fe80::%eth0 x"},
      {"ff02::1:ff00:1", "ff02::"},
      {"::1 ::", "::1 ::", 0, 128},
      {"::1", "::", 0, 0},
  });
}

// A carrier keeps its own bits, its IPv4 address is cut by the IPv4 rule,
// every other bit is zero, and a dotted tail stays one.
TEST(Anonymize, EveryCarrier) {
  expectCases({
      // mapped
      {"::ffff:10.1.2.3", "::ffff:10.1.2.0"},
      {"::ffff:a01:203", "::ffff:10.1.2.0"},
      {"::FFFF:10.1.2.3", "::FFFF:10.1.2.3", 32},  // unchanged: as written
      {"::ffff:10.1.2.3", "::ffff:0.0.0.0", 0, 128},
      // compatible
      {"::10.1.2.3", "::10.1.2.0"},
      {"::a01:203", "::a01:200"},
      {"::0.0.0.5", "::0.0.0.0"},
      // NAT64, the well-known and the local-use prefix
      {"64:ff9b::10.1.2.3", "64:ff9b::10.1.2.0"},
      {"64:ff9b::a01:203", "64:ff9b::a01:200"},
      // the local-use one's layout is not known (RFC 8215): its 48 bits
      // and no more, so that nothing of 10.1.2.3 survives at /48, /64
      // or /96
      {"64:ff9b:1:aaaa:bbbb:cccc:10.1.2.3", "64:ff9b:1::0.0.0.0"},
      {"64:ff9b:1:aaaa:bbbb:cccc:a01:203", "64:ff9b:1::", 16},
      {"64:ff9b:1:a01:2:300::", "64:ff9b:1::"},
      {"64:ff9b:1:0:a:102:300::", "64:ff9b:1::", 24, 64},
      {"64:ff9b:1:0:a:102:300::", "64:ff9b::", 24, 32},
      {"64:ff9b:1:aaaa:bbbb:cccc:a01:203", "64:ff9b:1:aaaa::", 32, 64},
      // 6to4: the subnet and the host are other bits, at any --ipv6
      {"2002:c0a8:101:5::1", "2002:c0a8:100::"},
      {"2002:c0a8:101:5::1", "2002:c0a8::", 16, 128},
      {"2002:c0a8:101:5::1", "2002:c0a8:101::", 32, 128},
      // Teredo: the server cut too, flags and port zero, the client cut
      // and inverted again (192.0.2.45 -> 192.0.2.0)
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "2001:0:4136:e300::3fff:fdff"},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "2001:0:4136:e378::3fff:fdd2", 32},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "2001::ffff:ffff", 0},
      // a cut that falls into 2001::/32 makes a Teredo address: its
      // client, all ones as zero bits read, is cut too
      {"2001:db8::1", "2001::ff", 24, 16},
      {"2001:db8::1", "2001::1", 31, 16},
      {"2001:db8::1", "2001::", 32, 16},
      {"2001::", "2001::ff"},
      {"2001:db8::5efe:1:1", "2001::1:1", 31, 16},  // ISATAP's prefix too
      // ISATAP: the prefix by the IPv6 rule up to 64 bits, the identifier
      // kept with its universal bit
      {"fe80::5efe:10.1.2.3", "fe80::5efe:10.1.2.0"},
      {"2001:db8:1:2:200:5efe:10.1.2.3", "2001:db8:1:0:200:5efe:10.1.2.0"},
      {"2001:db8:1:2:200:5efe:a01:203", "2001:db8:1:2:200:5efe:a01:200", 24, 128},
      // ISATAP under 6to4: both carried addresses cut
      {"2002:c0a8:101:1:0:5efe:10.3.2.1", "2002:c0a8:100::5efe:10.3.2.0"},
      // ISATAP under Teredo-looking bits is Teredo's: flags and port zero
      {"2001:0:4136:e378:0:5efe:3fff:fdd2", "2001:0:4136:e300::3fff:fdff"},
  });
}

// The notations logs write addresses in, which must not leak whole.
TEST(Anonymize, NotationsOfLogs) {
  expectCases({
      // a dotted tail and a port, as dual-stack sockets log a client
      {"conn from ::ffff:203.0.113.77:51234 closed", "conn from ::ffff:203.0.113.0:51234 closed"},
      {"64:ff9b::203.0.113.77:443 ::203.0.113.77:80", "64:ff9b::203.0.113.0:443 ::203.0.113.0:80"},
      // tcpdump's and BSD netstat's ADDRESS.PORT
      {"IP 203.0.113.77.51234 > 198.51.100.20.443: Flags [S]",
       "IP 203.0.113.0.51234 > 198.51.100.0.443: Flags [S]"},
      {"IP6 2001:db8:1:2::77.51234 > 2001:db8:9::20.443: tcp",
       "IP6 2001:db8:1::.51234 > 2001:db8:9::.443: tcp"},
      {"tcp4 0 0 10.0.0.1.22 10.0.0.2.65535", "tcp4 0 0 10.0.0.0.22 10.0.0.0.65535"},
      {"::ffff:10.1.2.3.443", "::ffff:10.1.2.0.443"},
      // a version string loses bits too, which is harmless
      {"version 1.2.3.4.5", "version 1.2.3.0.5"},
      {"1.2.3.4.65536 1.2.3.4.5.6", "1.2.3.4.65536 1.2.3.4.5.6"},
      // percent-encoded neighbours
      {"GET /r?u=http%3A%2F%2F203.0.113.77%2Fx", "GET /r?u=http%3A%2F%2F203.0.113.0%2Fx"},
      {"mailto:root%40203.0.113.77", "mailto:root%40203.0.113.0"},
      {"ip%3D2001:db8:1:2::77&port=80", "ip%3D2001:db8:1::&port=80"},
      {"fe80::1%25eth0", "fe80::%25eth0", 24, 16},
  });
}

// A ':' beside an address that a cut leaves with "::" at that end would
// make ":::", which no reader takes: a zero group is written out there.
TEST(Anonymize, ColonBesideACutToZero) {
  expectCases({
      {"2001:db8:aaaa:bbbb::1: x", "2001:db8:aaaa::0: x"},
      {"from:2001:db8::1 y", "from:0:: y", 24, 0},
      {"from:2001:db8::1: y", "from:0::0: y", 24, 0},
      {"from:0:0:0:0:0:ffff:1.2.3.4 y", "from:0::ffff:1.2.3.0 y"},
      {"from:2001:db8::1 y", "from:2001:db8:: y"},  // no "::" beside the ':'
      {"2001:db8:aaaa:bbbb::1 x", "2001:db8:aaaa:: x"},
      {"[2001:db8:aaaa:bbbb::1]:443", "[2001:db8:aaaa::]:443"},
  });
}

// Kept: what reaches no global network, judged by the address and by
// every IPv4 address it carries.
TEST(Anonymize, KeepNonGlobal) {
  expectCases({
      {"10.1.2.3 8.8.8.8 127.0.0.1", "10.1.2.3 8.8.8.0 127.0.0.1", 24, 48, true},
      {"::ffff:10.1.1.1 ::ffff:8.8.8.8", "::ffff:10.1.1.1 ::ffff:8.8.8.0", 24, 48, true},
      {"2002:c0a8:101::1 2002:808:808::1", "2002:c0a8:101::1 2002:808:800::", 24, 48, true},
      {"64:ff9b::10.1.2.3 64:ff9b::8.8.8.8", "64:ff9b::10.1.2.3 64:ff9b::8.8.8.0", 24, 48, true},
      {"fe80::1 2001:db8::1 2a00:1450:4001:82b::200e", "fe80::1 2001:db8::1 2a00:1450:4001::", 24,
       48, true},
      {"10.1.2.3", "10.1.2.0"},
  });
}

// ---- Random lines.

std::string dotted(std::uint32_t bits) {
  return ipconv::textOf(ipconv::appendDottedQuad, ipconv::Ipv4{bits});
}

// An address of a random kind, in a random spelling.
std::string randomAddress(std::mt19937_64& random) {
  const auto v4 = static_cast<std::uint32_t>(random());
  const Uint128 low64 = random();
  const Uint128 high64 = random();
  Uint128 bits = (high64 << 64U) | low64;
  switch (random() % 10) {
    case 0:
      return dotted(v4);
    case 1:
      bits = (Uint128{0xFFFFU} << 32U) | v4;
      break;
    case 2:
      bits = v4;
      break;
    case 3:
      bits = (Uint128{0x64FF9BU} << 64U) | v4;
      break;
    case 4:
      bits = (Uint128{0x64FF9B0001ULL} << 80U) | (bits & ((Uint128{1} << 80U) - 1));
      break;
    case 5:
      bits = (Uint128{0x2002U} << 112U) | (bits & ((Uint128{1} << 112U) - 1));
      break;
    case 6:
      bits = (Uint128{0x20010000U} << 96U) | (bits & ((Uint128{1} << 96U) - 1));
      break;
    case 7:
      bits = (bits & ~((Uint128{1} << 64U) - 1)) |
             (Uint128{random() % 2 == 0 ? 0x5EFEU : 0x2005EFEU} << 32U) | v4;
      break;
    default:
      break;
  }
  const ipconv::Ipv6 v6{bits};
  switch (random() % 3) {
    case 0:
      return ipconv::textOf(ipconv::appendFullIpv6, v6);
    case 1: {
      std::string text = ipconv::textOf(ipconv::appendFullIpv6, v6).substr(0, 30);
      return text + dotted(static_cast<std::uint32_t>(bits));
    }
    default:
      return ipconv::textOf(ipconv::appendShortIpv6, v6);
  }
}

std::string randomLine(std::mt19937_64& random) {
  static const char* const kBetween[] = {" ",
                                         "\t",
                                         ":",
                                         ":80 ",
                                         "[",
                                         "]:443 ",
                                         ",",
                                         "=",
                                         ".",
                                         "/24 ",
                                         "-",
                                         "x",
                                         " GET /a.b HTTP/1.1 ",
                                         "%eth0 ",
                                         "%2F",
                                         ".51234 ",
                                         ":443 ",
                                         "\r"};
  std::string line;
  for (std::size_t n = random() % 6; n > 0; --n) {
    line += kBetween[random() % std::size(kBetween)];
    line += randomAddress(random);
  }
  line += kBetween[random() % std::size(kBetween)];
  return line;
}

bool zeroPast(Uint128 bits, int width, int kept) {
  return (bits & ipconv::hostMask(width, kept)) == 0;
}

// Nothing past the kept bits: an IPv4 address's own, or those of every
// IPv4 address an IPv6 one carries (a Teredo server's too), or the IPv6
// address's own when it carries none.
void expectCut(const Address& address, ipconv::KeptBits kept, const std::string& context) {
  if (address.is4()) {
    EXPECT_TRUE(zeroPast(address.bits, 32, kept.ipv4)) << context;
    return;
  }
  // Local-use NAT64 may hold the IPv4 address anywhere past its 48 bits.
  if ((address.bits >> 80U) == Uint128{0x64FF9B0001ULL} && kept.ipv4 < 32) {
    EXPECT_TRUE(zeroPast(address.bits, 128, std::min(kept.ipv6, 48))) << context;
  }
  const auto carried = ipconv::allCarriedIpv4(ipconv::Prefix{address, 128});
  if (carried.empty()) {
    EXPECT_TRUE(zeroPast(address.bits, 128, kept.ipv6)) << context;
  }
  for (const ipconv::CarriedIpv4& each : carried) {
    EXPECT_TRUE(zeroPast(each.address.bits, 32, kept.ipv4)) << context;
    if (each.carrier == ipconv::Carrier::kTeredo) {
      EXPECT_TRUE(zeroPast(each.teredoServer.bits, 32, kept.ipv4)) << context;
      EXPECT_EQ(each.teredoPort, 0xFFFFU) << context;
    }
  }
}

TEST(Anonymize, RandomLinesChangeOnlyTheirAddressesAndLeakNoBits) {
  std::mt19937_64 random(20260427);
  for (int round = 0; round < 20000; ++round) {
    const std::string line = randomLine(random);
    AnonymizeOptions options;
    options.kept = {static_cast<int>(random() % 33), static_cast<int>(random() % 129)};
    options.keepNonGlobal = random() % 4 == 0;
    const std::string out = anonymizedLine(line, options);
    std::string context = line;
    context.append(" -> ").append(out);

    // The gaps between the addresses come out as they were, and each
    // address as one of its family, its kept bits unchanged, and the same
    // once more anonymized.
    const std::vector<ipconv::FoundAddress> found = ipconv::findAddresses(line, kPortsAfterDots);
    std::size_t in = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i <= found.size(); ++i) {
      const std::size_t gapEnd = i < found.size() ? found[i].offset : line.size();
      const std::string_view gap = std::string_view(line).substr(in, gapEnd - in);
      ASSERT_EQ(out.compare(at, gap.size(), gap), 0) << context;
      at += gap.size();
      if (i == found.size()) {
        EXPECT_EQ(at, out.size()) << context;
        break;
      }
      in = found[i].offset + found[i].length;
      // I + 1 is checked first.
      // cppcheck-suppress containerOutOfBounds
      const std::size_t nextGapEnd = i + 1 < found.size() ? found[i + 1].offset : line.size();
      const std::string_view nextGap = std::string_view(line).substr(in, nextGapEnd - in);
      // The shortest text that reads as an address and is followed by the
      // next gap, the line's end after the last.
      std::size_t length = 1;
      for (; at + length <= out.size(); ++length) {
        const auto read = ipconv::readAddress(std::string_view(out).substr(at, length));
        if (read && out.compare(at + length, nextGap.size(), nextGap) == 0 &&
            (i + 1 < found.size() || at + length + nextGap.size() == out.size())) {
          break;
        }
      }
      ASSERT_LE(at + length, out.size()) << context;
      const Address written = ipconv::readAddress(std::string_view(out).substr(at, length)).value();
      const Address original = found[i].address;
      EXPECT_EQ(written.family, original.family) << context;
      const bool kept = options.keepNonGlobal && !ipconv::reachesGlobally(original);
      if (kept) {
        EXPECT_EQ(written, original) << context;
      } else {
        EXPECT_EQ(written, ipconv::anonymized(original, options.kept)) << context;
        EXPECT_EQ(ipconv::anonymized(written, options.kept), written) << context;
        expectCut(written, options.kept, context);
        // An address that carries nothing keeps its first bits as they were.
        if (ipconv::allCarriedIpv4(ipconv::Prefix{original, 128}).empty()) {
          const int keptBits = original.is4() ? options.kept.ipv4 : options.kept.ipv6;
          EXPECT_EQ((written.bits ^ original.bits) & ~ipconv::hostMask(original.width(), keptBits),
                    Uint128{0})
              << context;
        }
      }
      // A dotted tail is kept, and no other spelling gains one.
      const std::string_view writtenText = std::string_view(out).substr(at, length);
      const std::string_view originalText =
          std::string_view(line).substr(found[i].offset, found[i].length);
      if (!original.is4() && originalText.find('.') != std::string_view::npos) {
        EXPECT_NE(writtenText.find('.'), std::string_view::npos) << context;
      }
      at += length;
    }

    // Whatever a reader of the output finds in it is cut.
    for (const ipconv::FoundAddress& each : ipconv::findAddresses(out, kPortsAfterDots)) {
      if (!(options.keepNonGlobal && !ipconv::reachesGlobally(each.address))) {
        expectCut(each.address, options.kept, context);
      }
    }
  }
}

}  // namespace
