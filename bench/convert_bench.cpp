// Micro-benchmarks: each conversion of the table through both its faces,
// the menu's reading and the standard one, on a typical input, on its most
// expensive accepted input and on a refused one (and the number entries on
// a number out of range); the menu's four pattern checks; the standard
// readers of addresses; and beside them glibc's inet_pton/inet_ntop doing
// the nearest work, the floor of reading or writing an address. Then
// million-character tokens, which must stay linear, and the regular
// expressions the menu's checks replaced.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "benchmark/benchmark.h"
#include "convert/conversions.h"
#include "convert/menu/menu_reading.h"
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

// `read` on one text.
template <typename Read>
void addText(const std::string& name, Read read, const std::string& text) {
  add(name, [read, text] { return read(std::string_view(text)); });
}

const std::string kMaxDecimal128 = "340282366920938463463374607431768211455";
const std::string kAbove128 = "340282366920938463463374607431768211456";
const std::string kAllOnes128 = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";

// One conversion's inputs for one face: a typical text, the accepted text
// that costs it the most, a text it refuses as late as it can, and for the
// number entries a number out of range (empty for the others).
struct EntryInputs {
  std::string_view command;
  std::string typical;
  std::string costliest;
  std::string refused;
  std::string outOfRange;
};

// The menu's readings, entries 1 to 12.
const std::vector<EntryInputs> kMenuInputs = {
    {"ipv4-to-ipv6", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"ipv6-to-ipv4", "::ffff:c0a8:0101", "0000:0000:0000:0000:0000:ffff:c0a8:0101",
     "0000:0000:0000:0000:0000:ffff:1:2:3", ""},
    {"ipv4-to-6to4", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"6to4-to-ipv4", "2002:c0a8:0101:0:0:0:0:0", "2002:ffff:ffff:0:0:0:0:0",
     "2002:c0a8:0101:0:0:0:0:1", ""},
    {"ipv4-to-decimal", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"decimal-to-ipv4", "3232235777", "4294967295", "abc", "4294967296"},
    {"ipv6-to-decimal", "2001:db8::1", kAllOnes128, "1:2:3:4:5:6:7:8:9", ""},
    {"decimal-to-ipv6", "42540766411282592856903984951653826561", kMaxDecimal128,
     kMaxDecimal128 + "x", kAbove128},
    {"ipv4-to-binary", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"binary-to-ipv4", "11000000101010000000000100000001", std::string(32, '1'),
     std::string(31, '1') + "x", ""},
    {"ipv6-to-binary", "2001:db8::1", kAllOnes128, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffg", ""},
    {"binary-to-ipv6", std::string(64, '1') + std::string(64, '0'), std::string(128, '1'),
     std::string(127, '1') + "x", ""},
};

// The longest reverse name: 32 nibbles in upper case and the final dot.
const std::string kFullIpv6Name =
    "F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.IP6.ARPA.";

// The standard readings, which take every spelling of an address and
// refuse a number with anything after it: where they accept what the menu
// refuses, the refused text is another one.
const std::vector<EntryInputs> kStandardInputs = {
    {"ipv4-to-ipv6", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"ipv6-to-ipv4", "::ffff:c0a8:101", "0000:0000:0000:0000:0000:ffff:255.255.255.255",
     "0000:0000:0000:0000:0000:fffe:ffff:ffff", ""},
    {"ipv4-to-6to4", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"6to4-to-ipv4", "2002:c0a8:101::", "2002:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
     "2003:ffff:ffff:ffff:ffff:ffff:ffff:ffff", ""},
    {"ipv4-to-decimal", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"decimal-to-ipv4", "3232235777", "4294967295", "4294967295x", "4294967296"},
    {"ipv6-to-decimal", "2001:db8::1", kAllOnes128, "1:2:3:4:5:6:7:8:9", ""},
    {"decimal-to-ipv6", "42540766411282592856903984951653826561", kMaxDecimal128,
     kMaxDecimal128 + "x", kAbove128},
    {"ipv4-to-binary", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"binary-to-ipv4", "11000000101010000000000100000001", std::string(32, '1'),
     std::string(31, '1') + "x", ""},
    {"ipv6-to-binary", "2001:db8::1", kAllOnes128, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffg", ""},
    {"binary-to-ipv6", std::string(64, '1') + std::string(64, '0'), std::string(128, '1'),
     std::string(127, '1') + "x", ""},
    {"cidr-to-range", "192.168.1.0/24", "2001:db8:85a3:1234:5678:9abc:def0:1234/127",
     "2001:db8:85a3:1234:5678:9abc:def0:1234/129", ""},
    // Its costliest range is the one of the most prefixes, timed apart.
    {"range-to-cidr", "192.168.1.0-192.168.1.255", "", "192.168.1.0-192.168.1.256", ""},
    {"prefix-to-netmask", "24", "32", "33", ""},
    {"netmask-to-prefix", "255.255.255.0", "255.255.255.255", "255.255.255.253", ""},
    {"ip-to-ptr", "192.168.1.1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "192.168.1.256", ""},
    {"ptr-to-ip", "1.1.168.192.in-addr.arpa", kFullIpv6Name, "1.1.168.192.in-addr.arpb", ""},
    {"ipv4-to-hex", "192.168.1.1", "255.255.255.255", "255.255.255.256", ""},
    {"hex-to-ipv4", "C0A80101", "0xffffffff", "0xfffffffg", ""},
};

// A range that takes 254 prefixes, the most any range takes: its time
// grows with its output, so it is timed apart from the conversions.
constexpr std::string_view kRangeToCidr = "range-to-cidr";
constexpr std::size_t kWidestRangePrefixes = 254;
const std::string kWidestRange = "::1-ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe";
const std::string kWidestRangeName = "standard/range-to-cidr/254_prefixes";

const EntryInputs* inputsOf(const std::vector<EntryInputs>& table, std::string_view command) {
  for (const EntryInputs& inputs : table) {
    if (inputs.command == command) {
      return &inputs;
    }
  }
  return nullptr;
}

// The names of the conversion benchmarks, for the summary.
std::vector<std::string>& conversionNames() {
  static std::vector<std::string> names;
  return names;
}

// A face of one conversion as its caller calls it. The menu answers each
// token into a string of its own; the command line clears and reuses one
// buffer from line to line.
void addMenuFace(const std::string& name, ipconv::ConvertFn convert, const std::string& text) {
  add(name, [convert, text] {
    std::string out;
    const std::optional<ipconv::Refusal> refusal = convert(text, out);
    benchmark::DoNotOptimize(out.data());
    return refusal.has_value();
  });
}

void addStandardFace(const std::string& name, ipconv::ConvertFn convert, const std::string& text) {
  // cppcheck-suppress constParameter ; the loop over `state` changes it
  benchmark::RegisterBenchmark(name.c_str(), [convert, text](benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
      out.clear();
      benchmark::DoNotOptimize(convert(text, out).has_value());
      benchmark::DoNotOptimize(out.data());
    }
  });
}

// One face of one conversion on each of its inputs.
void addFace(const ipconv::Conversion& conversion, bool menu, const EntryInputs& inputs) {
  const std::array<std::pair<const char*, const std::string*>, 4> cases = {{
      {"typical", &inputs.typical},
      {"costliest", &inputs.costliest},
      {"refused", &inputs.refused},
      {"out_of_range", &inputs.outOfRange},
  }};
  for (const auto& [kind, text] : cases) {
    if (text->empty()) {
      continue;
    }
    const std::string name =
        std::string(menu ? "menu/" : "standard/") + std::string(conversion.command) + "/" + kind;
    conversionNames().push_back(name);
    if (menu) {
      addMenuFace(name, conversion.menu, *text);
    } else {
      addStandardFace(name, conversion.standard, *text);
    }
  }
}

// Each face of each conversion of the table; a conversion that has no
// inputs here is named on standard error, so that none is left out
// unseen.
void addConversions() {
  for (const ipconv::Conversion& conversion : ipconv::kConversions) {
    for (const bool menu : {true, false}) {
      if ((menu ? conversion.menu : conversion.standard) == nullptr) {
        continue;
      }
      const EntryInputs* const inputs =
          inputsOf(menu ? kMenuInputs : kStandardInputs, conversion.command);
      if (inputs == nullptr) {
        std::fprintf(stderr, "convert_bench: no %s inputs for %.*s\n", menu ? "menu" : "standard",
                     static_cast<int>(conversion.command.size()), conversion.command.data());
        continue;
      }
      addFace(conversion, menu, *inputs);
    }
    if (conversion.command == kRangeToCidr) {
      addStandardFace(kWidestRangeName, conversion.standard, kWidestRange);
    }
  }
}

// The address texts read by the standard readers and by inet_pton alike,
// each under the name of its kind.
using ReadingCase = std::pair<const char*, const char*>;
constexpr std::array<ReadingCase, 6> kIpv6Texts = {{
    {"compressed", "2001:db8::1"},
    {"full", "2001:0db8:85a3:0000:0000:8a2e:0370:7334"},
    {"full_ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
    {"short_groups", "1:2:3:4:5:6:7:8"},
    {"dotted_tail", "64:ff9b::192.0.2.33"},
    {"upper_case", "2001:0DB8:85A3:0000:0000:8A2E:0370:7334"},
}};
constexpr std::array<ReadingCase, 3> kIpv4Texts = {{
    {"typical", "192.168.1.1"},
    {"longest", "255.255.255.255"},
    {"shortest", "0.0.0.0"},
}};

// The standard readers and the menu's IPv6 reading alone, and inet_pton on
// the same texts: the same work, a text in and 128 or 32 bits out.
void addAddressReading() {
  const auto pton6 = [](const std::string& text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text.c_str(), &address) + address.s6_addr[15];
  };
  const auto pton4 = [](const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) + static_cast<int>(address.s_addr);
  };
  for (const auto& [kind, text] : kIpv6Texts) {
    const std::string suffix = std::string("/") + kind;
    addText("readIpv6" + suffix, ipconv::readIpv6, text);
    add("floor/inet_pton6" + suffix, [pton6, owned = std::string(text)] { return pton6(owned); });
  }
  for (const auto& [kind, text] : kIpv4Texts) {
    const std::string suffix = std::string("/") + kind;
    addText("readIpv4" + suffix, ipconv::readIpv4, text);
    add("floor/inet_pton4" + suffix, [pton4, owned = std::string(text)] { return pton4(owned); });
  }
  addText("menu::readIpv6/compressed", ipconv::menu::readIpv6, "2001:db8::1");
  addText("menu::readIpv6/full_ffff", ipconv::menu::readIpv6, kAllOnes128);
  addText("menu::readIpv6/dotted_tail", ipconv::menu::readIpv6, "64:ff9b::192.0.2.33");
}

void addPatternChecks() {
  using namespace ipconv::menu;  // NOLINT(google-build-using-namespace)
  addText("isValidIpv4/accepted", isValidIpv4, "192.168.1.1");
  addText("isValidIpv4/rejected_late", isValidIpv4, "192.168.1.256");
  addText("isValidIpv6/compressed", isValidIpv6, "2001:db8::1");
  addText("isValidIpv6/full", isValidIpv6, "2001:0db8:85a3:0000:0000:8a2e:0370:7334");
  addText("isValidIpv6/dotted_tail", isValidIpv6, "64:ff9b::192.0.2.33");
  addText("isValidIpv6/rejected_late", isValidIpv6, "1:2:3:4:5:6:7:8:9");
  addText("isValidIpv4MappedIpv6/accepted", isValidIpv4MappedIpv6, "::ffff:c0a8:0101");
  addText("isValidIpv4MappedIpv6/longest", isValidIpv4MappedIpv6,
          "0000:0000:0000:0000:0000:ffff:ffff:ffff:ffff");
  addText("isValid6to4Ipv6/accepted", isValid6to4Ipv6, "2002:c0a8:0101:0:0:0:0:0");
  addText("isValid6to4Ipv6/rejected_late", isValid6to4Ipv6, "2002:c0a8:0101:0:0:0:0:1");
}

// The C library writing addresses: what printing one costs at the least.
void addWritingFloors() {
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

// Million-character tokens: every reading must stay linear in the length.
void addHugeTokens() {
  constexpr std::size_t kMillion = 1000000;
  const auto addHuge = [](const std::string& name, auto read, const std::string& token) {
    add(name, [read, token] {
      return read(std::string_view(token));
    })->Unit(benchmark::kMicrosecond);
  };
  const auto readNumber128 = [](std::string_view text) { return ipconv::readNumber(text, 128); };
  addHuge("million_digits/menu::readBigInteger_decimal", ipconv::menu::readBigInteger,
          std::string(kMillion, '7'));
  addHuge("million_digits/menu::readBigInteger_octal", ipconv::menu::readBigInteger,
          "0" + std::string(kMillion, '7'));
  addHuge("million_digits/menu::readBigInteger_hexadecimal", ipconv::menu::readBigInteger,
          "0x" + std::string(kMillion, 'f'));
  addHuge("million_digits/menu::readBigInteger_zeros_then_small", ipconv::menu::readBigInteger,
          std::string(kMillion, '0') + "17");
  addHuge("million_digits/menu::readDecimalValue_digits", ipconv::menu::readDecimalValue,
          std::string(kMillion, '7'));
  addHuge("million_digits/menu::readDecimalValue_zeros_then_small", ipconv::menu::readDecimalValue,
          std::string(kMillion, '0') + "17");
  addHuge("million_digits/readNumber_decimal", readNumber128, std::string(kMillion, '7'));
  addHuge("million_digits/readNumber_hexadecimal", readNumber128,
          "0x" + std::string(kMillion, 'f'));
  addHuge("million_digits/readNumber_zeros_then_small", readNumber128,
          std::string(kMillion, '0') + "17");
  addHuge("million_colons/menu::isValidIpv6", ipconv::menu::isValidIpv6,
          std::string(kMillion, ':'));
  addHuge("million_colons/readIpv6", ipconv::readIpv6, std::string(kMillion, ':'));
  addHuge("million_digits/readIpv6", ipconv::readIpv6, std::string(kMillion, '1'));
  addHuge("million_digits/readIpv4", ipconv::readIpv4, std::string(kMillion, '1'));
}

// The menu's IPv6 and IPv4 checks as std::regex does them, compiled once:
// what the one-pass checks replaced.
void addRegularExpression() {
  addText("std_regex/ipv6_compressed", ipconv::test::matchesIpv6, "2001:db8::1");
  addText("std_regex/ipv6_dotted_tail", ipconv::test::matchesIpv6, "64:ff9b::192.0.2.33");
  addText("std_regex/ipv4_accepted", ipconv::test::matchesIpv4, "192.168.1.1");
}

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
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
    printWidestRange();
    printRatios();
  }

 private:
  [[nodiscard]] const double* find(const std::string& name) const {
    const auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? nullptr : &found->second;
  }

  // The slowest conversion of each face, and the slowest refusal.
  void printSlowest() const {
    std::printf("\n");
    for (const std::string_view face : {"menu/", "standard/"}) {
      std::string slowest;
      std::string slowestRefusal;
      for (const std::string& name : conversionNames()) {
        const double* const time = find(name);
        if (time == nullptr || name.compare(0, face.size(), face) != 0) {
          continue;  // left out by --benchmark_filter, or the other face
        }
        if (slowest.empty() || *time > *find(slowest)) {
          slowest = name;
        }
        if (endsWith(name, "/refused") &&
            (slowestRefusal.empty() || *time > *find(slowestRefusal))) {
          slowestRefusal = name;
        }
      }
      if (!slowest.empty()) {
        std::printf("slowest conversion: %s, %.0f ns (goal under 300 ns)\n", slowest.c_str(),
                    *find(slowest));
      }
      if (!slowestRefusal.empty()) {
        std::printf("slowest refusal: %s, %.0f ns\n", slowestRefusal.c_str(),
                    *find(slowestRefusal));
      }
    }
  }

  void printWidestRange() const {
    if (const double* const time = find(kWidestRangeName)) {
      std::printf("%s: %.0f ns, %.1f ns a prefix\n", kWidestRangeName.c_str(), *time,
                  *time / static_cast<double>(kWidestRangePrefixes));
    }
  }

  void printRatios() const {
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"menu/ipv4-to-decimal/typical", "floor/inet_pton4/typical"},
        {"standard/ipv4-to-decimal/typical", "floor/inet_pton4/typical"},
        {"standard/ipv4-to-decimal/costliest", "floor/inet_pton4/longest"},
        {"menu/ipv4-to-ipv6/typical", "floor/inet_pton4+inet_ntop6_mapped"},
        {"standard/ipv4-to-ipv6/typical", "floor/inet_pton4+inet_ntop6_mapped"},
        {"menu/binary-to-ipv6/typical", "floor/inet_ntop6"},
        {"menu/decimal-to-ipv6/typical", "floor/inet_ntop6"},
        {"menu::readIpv6/compressed", "floor/inet_pton6/compressed"},
        {"menu::readIpv6/full_ffff", "floor/inet_pton6/full_ffff"},
        {"menu::readIpv6/dotted_tail", "floor/inet_pton6/dotted_tail"},
    };
    for (const auto& [kind, text] : kIpv6Texts) {
      pairs.emplace_back(std::string("readIpv6/") + kind, std::string("floor/inet_pton6/") + kind);
    }
    for (const auto& [kind, text] : kIpv4Texts) {
      pairs.emplace_back(std::string("readIpv4/") + kind, std::string("floor/inet_pton4/") + kind);
    }
    std::printf("ratios to the C library doing the nearest work (below 1: faster):\n");
    for (const auto& [ours, floor] : pairs) {
      const double* const mine = find(ours);
      const double* const theirs = find(floor);
      if (mine != nullptr && theirs != nullptr) {
        std::printf("  %-36s %7.1f ns  %-36s %7.1f ns  %5.2f\n", ours.c_str(), *mine, floor.c_str(),
                    *theirs, *mine / *theirs);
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
  addAddressReading();
  addPatternChecks();
  addWritingFloors();
  addHugeTokens();
  addRegularExpression();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
