// Micro-benchmarks: each of the twelve conversions on a typical input, on
// its most expensive accepted input and on a refused one (the failure is
// raised and caught, as the menu does), the four pattern checks, and
// beside them glibc's inet_pton/inet_ntop doing the nearest work, the
// floor of reading or writing an address. Then million-digit tokens, which
// must stay linear, and the regular expression the IPv6 check replaced.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "convert/address_convert.h"
#include "pattern_reference.h"

namespace {

// Registers `name` as one call of `work`, whose result is kept; a failure
// it raises is caught and counted as the call's end, as the menu does.
template <typename Work>
benchmark::internal::Benchmark* add(const std::string& name, Work work) {
  // cppcheck-suppress constParameter ; the loop over `state` changes it
  return benchmark::RegisterBenchmark(name.c_str(), [work](benchmark::State& state) {
    for (auto _ : state) {
      try {
        benchmark::DoNotOptimize(work());
      } catch (const std::exception& failure) {
        benchmark::DoNotOptimize(failure.what());
      }
    }
  });
}

// `convert` on one text.
template <typename Convert>
void addText(const std::string& name, Convert convert, const std::string& text) {
  add(name, [convert, text] { return convert(text); });
}

const std::string kMaxDecimal128 = "340282366920938463463374607431768211455";

void addConversions() {
  // Entries 1 and 2.
  addText("ipv4ToIpv6/typical", ipconv::ipv4ToIpv6, "192.168.1.1");
  addText("ipv4ToIpv6/longest", ipconv::ipv4ToIpv6, "255.255.255.255");
  addText("ipv4ToIpv6/refused", ipconv::ipv4ToIpv6, "256.1.1.1");
  addText("ipv6ToIpv4/typical", ipconv::ipv6ToIpv4, "::ffff:c0a8:0101");
  addText("ipv6ToIpv4/longest", ipconv::ipv6ToIpv4, "0000:0000:0000:0000:0000:ffff:c0a8:0101");
  addText("ipv6ToIpv4/refused", ipconv::ipv6ToIpv4, "::ffff:1:2:3:4");
  // Entries 3 and 4.
  addText("ipv4To6to4/typical", ipconv::ipv4To6to4, "192.168.1.1");
  addText("ipv4To6to4/longest", ipconv::ipv4To6to4, "255.255.255.255");
  addText("ipv4To6to4/refused", ipconv::ipv4To6to4, "1.2.3.4.5");
  addText("ipv6ToIpv4From6to4/typical", ipconv::ipv6ToIpv4From6to4, "2002:c0a8:0101:0:0:0:0:0");
  addText("ipv6ToIpv4From6to4/refused", ipconv::ipv6ToIpv4From6to4, "2002:c0a8:0101::");
  // Entries 5 and 6; entry 6 reads its number first.
  addText("ipv4ToDecimal/typical", ipconv::ipv4ToDecimal, "192.168.1.1");
  addText("ipv4ToDecimal/longest", ipconv::ipv4ToDecimal, "255.255.255.255");
  addText("ipv4ToDecimal/refused", ipconv::ipv4ToDecimal, "1.2.3");
  const auto entry6 = [](const std::string& text) {
    return ipconv::decimalToIpv4(ipconv::readDecimalValue(text));
  };
  addText("readDecimalValue+decimalToIpv4/typical", entry6, "3232235777");
  addText("readDecimalValue+decimalToIpv4/largest", entry6, "4294967295");
  addText("readDecimalValue+decimalToIpv4/out_of_range", entry6, "4294967296");
  addText("readDecimalValue+decimalToIpv4/refused", entry6, "abc");
  // Entries 7 and 8; entry 8 reads its number first.
  addText("ipv6ToDecimal/typical", ipconv::ipv6ToDecimal, "2001:db8::1");
  addText("ipv6ToDecimal/full_largest", ipconv::ipv6ToDecimal,
          "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
  addText("ipv6ToDecimal/dotted_tail", ipconv::ipv6ToDecimal, ":1:2:3:4:5:255.255.255.255");
  addText("ipv6ToDecimal/refused", ipconv::ipv6ToDecimal, "1:2:3:4:5:6:7:8:9");
  const auto entry8 = [](const std::string& text) {
    return ipconv::decimalToIpv6(ipconv::readBigInteger(text));
  };
  addText("readBigInteger+decimalToIpv6/typical", entry8, "42540766411282592856903984951653826561");
  addText("readBigInteger+decimalToIpv6/largest", entry8, kMaxDecimal128);
  addText("readBigInteger+decimalToIpv6/hexadecimal", entry8, "0xffffffffffffffffffffffffffffffff");
  addText("readBigInteger+decimalToIpv6/out_of_range", entry8,
          "340282366920938463463374607431768211456");
  addText("readBigInteger+decimalToIpv6/refused", entry8, "12ab");
  // Entries 9 to 12.
  addText("ipv4ToBinary/typical", ipconv::ipv4ToBinary, "192.168.1.1");
  addText("ipv4ToBinary/refused", ipconv::ipv4ToBinary, "256.1.1.1");
  addText("binaryToIpv4/typical", ipconv::binaryToIpv4, "11000000101010000000000100000001");
  addText("binaryToIpv4/refused", ipconv::binaryToIpv4, "1100000010101000000000010000000x");
  addText("ipv6ToBinary/typical", ipconv::ipv6ToBinary, "2001:db8::1");
  addText("ipv6ToBinary/full", ipconv::ipv6ToBinary, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
  addText("ipv6ToBinary/refused", ipconv::ipv6ToBinary, "1::2::3");
  addText("binaryToIpv6/typical", ipconv::binaryToIpv6,
          std::string(64, '1') + std::string(64, '0'));
  addText("binaryToIpv6/refused", ipconv::binaryToIpv6, std::string(127, '1'));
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

// The least a refusal can cost: refusals are raised as exceptions, and this
// raises the same kind from a call that cannot be inlined, with nothing to
// unwind on the way.
[[gnu::noinline]] int refuse(const std::string& text) {
  if (!text.empty()) {
    throw std::invalid_argument(text);
  }
  return 0;
}

void addExceptionFloor() { addText("floor/throw_and_catch", refuse, "Invalid IPv4 address"); }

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
  addText("std_regex/ipv6_compressed", ipconv::reference::matchesIpv6, "2001:db8::1");
  addText("std_regex/ipv6_dotted_tail", ipconv::reference::matchesIpv6, "64:ff9b::192.0.2.33");
  addText("std_regex/ipv4_accepted", ipconv::reference::matchesIpv4, "192.168.1.1");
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
  // Everything but the floors, the huge tokens, the regular expressions,
  // the checks and the reading alone, which are parts of conversions.
  static bool isConversion(const std::string& name) {
    static constexpr std::array<const char*, 5> kOthers = {
        "floor/", "million_digits/", "std_regex/", "isValid", "readIpv6Groups/"};
    return std::none_of(kOthers.begin(), kOthers.end(),
                        [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; });
  }

  // The slowest conversion, then the slowest refusal beside the cost of
  // raising and catching a failure at all.
  void printSlowest() const {
    std::string slowest;
    std::string slowestRefusal;
    for (const auto& [name, time] : nanoseconds_) {
      if (!isConversion(name)) {
        continue;
      }
      if (slowest.empty() || time > nanoseconds_.at(slowest)) {
        slowest = name;
      }
      const bool refused = name.size() > 8 && name.compare(name.size() - 8, 8, "/refused") == 0;
      if (refused && (slowestRefusal.empty() || time > nanoseconds_.at(slowestRefusal))) {
        slowestRefusal = name;
      }
    }
    if (!slowest.empty()) {
      std::printf("\nslowest conversion: %s, %.0f ns\n", slowest.c_str(), nanoseconds_.at(slowest));
    }
    const auto bare = nanoseconds_.find("floor/throw_and_catch");
    if (!slowestRefusal.empty() && bare != nanoseconds_.end()) {
      const double time = nanoseconds_.at(slowestRefusal);
      std::printf("slowest refusal: %s, %.0f ns; a bare throw and catch: %.0f ns (%.2f)\n",
                  slowestRefusal.c_str(), time, bare->second, time / bare->second);
    }
  }

  void printRatios() const {
    static constexpr std::array<std::array<const char*, 2>, 8> kPairs = {{
        {"ipv4ToDecimal/typical", "floor/inet_pton4/typical"},
        {"ipv4ToDecimal/longest", "floor/inet_pton4/longest"},
        {"ipv4ToIpv6/typical", "floor/inet_pton4+inet_ntop6_mapped"},
        {"readIpv6Groups/compressed", "floor/inet_pton6/compressed"},
        {"readIpv6Groups/full", "floor/inet_pton6/full"},
        {"readIpv6Groups/dotted_tail", "floor/inet_pton6/dotted_tail"},
        {"binaryToIpv6/typical", "floor/inet_ntop6"},
        {"readBigInteger+decimalToIpv6/typical", "floor/inet_ntop6"},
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
  addExceptionFloor();
  addHugeTokens();
  addRegularExpression();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
