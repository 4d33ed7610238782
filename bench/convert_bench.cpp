// Micro-benchmarks: each of the twelve conversions of the table, as the
// menu and the command line call it, on a typical input, on its most
// expensive accepted input and on a refused one (and entries 6 and 8 on a
// number out of range); the four pattern checks; and beside them glibc's
// inet_pton/inet_ntop doing the nearest work, the floor of reading or
// writing an address. Then million-digit tokens, which must stay linear,
// and the regular expression the IPv6 check replaced.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "convert/address_convert.h"
#include "convert/conversions.h"
#include "support/pattern_reference.h"

namespace {

// Registers `name` as one call of `work`, whose result is kept.
template <typename Work>
benchmark::internal::Benchmark* add(const std::string& name, Work work) {
  // cppcheck-suppress constParameter ; the loop over `state` changes it
  return benchmark::RegisterBenchmark(name.c_str(), [work](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(work());
    }
  });
}

// `convert` on one text.
template <typename Convert>
void addText(const std::string& name, Convert convert, const std::string& text) {
  add(name, [convert, text] { return convert(text); });
}

const std::string kMaxDecimal128 = "340282366920938463463374607431768211455";

// One entry's inputs: a typical text, the accepted text that costs it the
// most, a text it refuses as late as it can, and for entries 6 and 8 a
// number out of range (empty for the others).
struct EntryInputs {
  std::string typical;
  std::string costliest;
  std::string refused;
  std::string outOfRange;
};

const std::string kAllOnes128 = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";

// Entries 1 to 12, in menu order.
const std::array<EntryInputs, ipconv::kConversionCount> kEntryInputs = {{
    {"192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"::ffff:c0a8:0101", "0000:0000:0000:0000:0000:ffff:c0a8:0101",
     "0000:0000:0000:0000:0000:ffff:1:2:3", ""},
    {"192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"2002:c0a8:0101:0:0:0:0:0", "2002:ffff:ffff:0:0:0:0:0", "2002:c0a8:0101:0:0:0:0:1", ""},
    {"192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"3232235777", "4294967295", "abc", "4294967296"},
    {"2001:db8::1", kAllOnes128, "1:2:3:4:5:6:7:8:9", ""},
    {"42540766411282592856903984951653826561", kMaxDecimal128, kMaxDecimal128 + "x",
     "340282366920938463463374607431768211456"},
    {"192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"11000000101010000000000100000001", std::string(32, '1'), std::string(31, '1') + "x", ""},
    {"2001:db8::1", kAllOnes128, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffg", ""},
    {std::string(64, '1') + std::string(64, '0'), std::string(128, '1'),
     std::string(127, '1') + "x", ""},
}};

// The names of the conversion benchmarks, for the summary.
std::set<std::string>& conversionNames() {
  static std::set<std::string> names;
  return names;
}

void addConversions() {
  for (std::size_t i = 0; i < ipconv::kConversions.size(); ++i) {
    const ipconv::Conversion& conversion = ipconv::kConversions.at(i);
    const EntryInputs& inputs = kEntryInputs.at(i);
    const std::array<std::pair<const char*, const std::string*>, 4> cases = {{
        {"typical", &inputs.typical},
        {"costliest", &inputs.costliest},
        {"refused", &inputs.refused},
        {"out_of_range", &inputs.outOfRange},
    }};
    for (const auto& [kind, text] : cases) {
      if (!text->empty()) {
        const std::string name = std::string(conversion.command) + "/" + kind;
        conversionNames().insert(name);
        addText(name, conversion.convert, *text);
      }
    }
  }
}

// The group reading alone: the same work as inet_pton(AF_INET6).
void addIpv6Reading() {
  addText("readIpv6Groups/compressed", ipconv::readIpv6Groups, "2001:db8::1");
  addText("readIpv6Groups/full", ipconv::readIpv6Groups, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
  addText("readIpv6Groups/dotted_tail", ipconv::readIpv6Groups, "64:ff9b::192.0.2.33");
}

void addPatternChecks() {
  addText("isValidIpv4/accepted", ipconv::isValidIpv4, "192.168.1.1");
  addText("isValidIpv4/rejected_late", ipconv::isValidIpv4, "192.168.1.256");
  addText("isValidIpv6/compressed", ipconv::isValidIpv6, "2001:db8::1");
  addText("isValidIpv6/full", ipconv::isValidIpv6, "2001:0db8:85a3:0000:0000:8a2e:0370:7334");
  addText("isValidIpv6/dotted_tail", ipconv::isValidIpv6, "64:ff9b::192.0.2.33");
  addText("isValidIpv6/rejected_late", ipconv::isValidIpv6, "1:2:3:4:5:6:7:8:9");
  addText("isValidIpv4MappedIpv6/accepted", ipconv::isValidIpv4MappedIpv6, "::ffff:c0a8:0101");
  addText("isValidIpv4MappedIpv6/longest", ipconv::isValidIpv4MappedIpv6,
          "0000:0000:0000:0000:0000:ffff:ffff:ffff:ffff");
  addText("isValid6to4Ipv6/accepted", ipconv::isValid6to4Ipv6, "2002:c0a8:0101:0:0:0:0:0");
  addText("isValid6to4Ipv6/rejected_late", ipconv::isValid6to4Ipv6, "2002:c0a8:0101:0:0:0:0:1");
}

// The C library reading and writing the same addresses: what parsing and
// printing an address costs at the least.
void addFloors() {
  const auto pton4 = [](const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) + static_cast<int>(address.s_addr);
  };
  const auto pton6 = [](const std::string& text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text.c_str(), &address) + address.s6_addr[15];
  };
  addText("floor/inet_pton4/typical", pton4, "192.168.1.1");
  addText("floor/inet_pton4/longest", pton4, "255.255.255.255");
  addText("floor/inet_pton6/compressed", pton6, "2001:db8::1");
  addText("floor/inet_pton6/full", pton6, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
  addText("floor/inet_pton6/dotted_tail", pton6, "64:ff9b::192.0.2.33");
  add("floor/inet_ntop4", [] {
    in_addr address{};
    address.s_addr = htonl(0xC0A80101U);
    std::array<char, INET_ADDRSTRLEN> text{};
    return std::string(inet_ntop(AF_INET, &address, text.data(), text.size()));
  });
  add("floor/inet_ntop6", [] {
    in6_addr address{};
    for (std::size_t i = 0; i < 16; ++i) {
      address.s6_addr[i] = static_cast<unsigned char>(0x11 * (i + 1));
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    return std::string(inet_ntop(AF_INET6, &address, text.data(), text.size()));
  });
  // Nearest to entry 1: read the dotted quad, write the mapped address.
  add("floor/inet_pton4+inet_ntop6_mapped", [] {
    in6_addr mapped{};
    mapped.s6_addr[10] = 0xFF;
    mapped.s6_addr[11] = 0xFF;
    inet_pton(AF_INET, "192.168.1.1", &mapped.s6_addr[12]);
    std::array<char, INET6_ADDRSTRLEN> text{};
    return std::string(inet_ntop(AF_INET6, &mapped, text.data(), text.size()));
  });
}

// Million-digit tokens: the readings must stay linear in the length.
void addHugeTokens() {
  constexpr std::size_t kMillion = 1000000;
  const auto addHuge = [](const std::string& name, auto read, const std::string& token) {
    add(name, [read, token] { return read(token); })->Unit(benchmark::kMicrosecond);
  };
  addHuge("million_digits/readBigInteger_decimal", ipconv::readBigInteger,
          std::string(kMillion, '7'));
  addHuge("million_digits/readBigInteger_octal", ipconv::readBigInteger,
          "0" + std::string(kMillion, '7'));
  addHuge("million_digits/readBigInteger_hexadecimal", ipconv::readBigInteger,
          "0x" + std::string(kMillion, 'f'));
  addHuge("million_digits/readBigInteger_zeros_then_small", ipconv::readBigInteger,
          std::string(kMillion, '0') + "17");
  addHuge("million_digits/readDecimalValue_digits", ipconv::readDecimalValue,
          std::string(kMillion, '7'));
  addHuge("million_digits/readDecimalValue_zeros_then_small", ipconv::readDecimalValue,
          std::string(kMillion, '0') + "17");
  addHuge("million_digits/isValidIpv6_colons", ipconv::isValidIpv6, std::string(kMillion, ':'));
}

// The IPv6 check as std::regex does it, compiled once: what the one-pass
// reader replaced.
void addRegularExpression() {
  addText("std_regex/ipv6_compressed", ipconv::test::matchesIpv6, "2001:db8::1");
  addText("std_regex/ipv6_dotted_tail", ipconv::test::matchesIpv6, "64:ff9b::192.0.2.33");
  addText("std_regex/ipv4_accepted", ipconv::test::matchesIpv4, "192.168.1.1");
}

// The console table, then the slowest conversion and each conversion's
// ratio to the C library doing the nearest work.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved log stays plain text.
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        nanoseconds_[run.benchmark_name()] =
            run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
            benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    printSlowest();
    printRatios();
  }

 private:
  // The slowest conversion, and the slowest refusal among them.
  void printSlowest() const {
    std::string slowest;
    std::string slowestRefusal;
    for (const std::string& name : conversionNames()) {
      const auto found = nanoseconds_.find(name);
      if (found == nanoseconds_.end()) {
        continue;  // left out by --benchmark_filter
      }
      if (slowest.empty() || found->second > nanoseconds_.at(slowest)) {
        slowest = name;
      }
      const bool refused = name.size() > 8 && name.compare(name.size() - 8, 8, "/refused") == 0;
      if (refused && (slowestRefusal.empty() || found->second > nanoseconds_.at(slowestRefusal))) {
        slowestRefusal = name;
      }
    }
    if (!slowest.empty()) {
      std::printf("\nslowest conversion: %s, %.0f ns\n", slowest.c_str(), nanoseconds_.at(slowest));
    }
    if (!slowestRefusal.empty()) {
      std::printf("slowest refusal: %s, %.0f ns\n", slowestRefusal.c_str(),
                  nanoseconds_.at(slowestRefusal));
    }
  }

  void printRatios() const {
    static constexpr std::array<std::array<const char*, 2>, 8> kPairs = {{
        {"ipv4-to-decimal/typical", "floor/inet_pton4/typical"},
        {"ipv4-to-decimal/costliest", "floor/inet_pton4/longest"},
        {"ipv4-to-ipv6/typical", "floor/inet_pton4+inet_ntop6_mapped"},
        {"readIpv6Groups/compressed", "floor/inet_pton6/compressed"},
        {"readIpv6Groups/full", "floor/inet_pton6/full"},
        {"readIpv6Groups/dotted_tail", "floor/inet_pton6/dotted_tail"},
        {"binary-to-ipv6/typical", "floor/inet_ntop6"},
        {"decimal-to-ipv6/typical", "floor/inet_ntop6"},
    }};
    std::printf("ratios to the C library doing the nearest work:\n");
    for (const auto& [ours, floor] : kPairs) {
      const auto mine = nanoseconds_.find(ours);
      const auto theirs = nanoseconds_.find(floor);
      if (mine != nanoseconds_.end() && theirs != nanoseconds_.end()) {
        std::printf("  %-38s %7.1f ns  %-36s %7.1f ns  %5.2f\n", ours, mine->second, floor,
                    theirs->second, mine->second / theirs->second);
      }
    }
  }

  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  addConversions();
  addIpv6Reading();
  addPatternChecks();
  addFloors();
  addHugeTokens();
  addRegularExpression();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
