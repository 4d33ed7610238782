// Micro-benchmarks of the conversions, the pattern checks and the number
// readings, on typical input and on million-digit tokens.
#include <regex>
#include <stdexcept>
#include <string>

#include "benchmark/benchmark.h"
#include "convert/address_convert.h"

namespace {

// ---- Each conversion on a typical input.

template <typename Convert, typename Input>
void convertOnce(benchmark::State& state, Convert convert, Input input) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(input));
  }
}

BENCHMARK_CAPTURE(convertOnce, ipv4ToIpv6, ipconv::ipv4ToIpv6, std::string("192.168.1.1"));
BENCHMARK_CAPTURE(convertOnce, ipv6ToIpv4, ipconv::ipv6ToIpv4, std::string("::ffff:c0a8:0101"));
BENCHMARK_CAPTURE(convertOnce, ipv4To6to4, ipconv::ipv4To6to4, std::string("192.168.1.1"));
BENCHMARK_CAPTURE(convertOnce, ipv6ToIpv4From6to4, ipconv::ipv6ToIpv4From6to4,
                  std::string("2002:c0a8:0101:0:0:0:0:0"));
BENCHMARK_CAPTURE(convertOnce, ipv4ToDecimal, ipconv::ipv4ToDecimal, std::string("192.168.1.1"));
BENCHMARK_CAPTURE(convertOnce, decimalToIpv4, ipconv::decimalToIpv4, 3232235777U);
BENCHMARK_CAPTURE(convertOnce, readDecimalValue, ipconv::readDecimalValue,
                  std::string("3232235777"));
BENCHMARK_CAPTURE(convertOnce, ipv6ToDecimal, ipconv::ipv6ToDecimal, std::string("2001:db8::1"));
BENCHMARK_CAPTURE(convertOnce, decimalToIpv6, ipconv::decimalToIpv6,
                  ipconv::BigInt("42540766411282592856903984951653826561"));
BENCHMARK_CAPTURE(convertOnce, readBigInteger, ipconv::readBigInteger,
                  std::string("42540766411282592856903984951653826561"));
BENCHMARK_CAPTURE(convertOnce, ipv4ToBinary, ipconv::ipv4ToBinary, std::string("192.168.1.1"));
BENCHMARK_CAPTURE(convertOnce, binaryToIpv4, ipconv::binaryToIpv4,
                  std::string("11000000101010000000000100000001"));
BENCHMARK_CAPTURE(convertOnce, ipv6ToBinary, ipconv::ipv6ToBinary, std::string("2001:db8::1"));
BENCHMARK_CAPTURE(convertOnce, binaryToIpv6, ipconv::binaryToIpv6,
                  std::string(64, '1') + std::string(64, '0'));

// ---- The pattern checks, on a text they accept and one they reject late.

BENCHMARK_CAPTURE(convertOnce, isValidIpv4_accepted, ipconv::isValidIpv4,
                  std::string("192.168.1.1"));
BENCHMARK_CAPTURE(convertOnce, isValidIpv4_rejected, ipconv::isValidIpv4,
                  std::string("192.168.1.256"));
BENCHMARK_CAPTURE(convertOnce, isValidIpv6_compressed, ipconv::isValidIpv6,
                  std::string("2001:db8::1"));
BENCHMARK_CAPTURE(convertOnce, isValidIpv6_full, ipconv::isValidIpv6,
                  std::string("2001:0db8:85a3:0000:0000:8a2e:0370:7334"));
BENCHMARK_CAPTURE(convertOnce, isValidIpv6_dotted, ipconv::isValidIpv6,
                  std::string("64:ff9b::192.0.2.33"));
BENCHMARK_CAPTURE(convertOnce, isValidIpv6_rejected, ipconv::isValidIpv6,
                  std::string("1:2:3:4:5:6:7:8:9"));
BENCHMARK_CAPTURE(convertOnce, isValidIpv4MappedIpv6, ipconv::isValidIpv4MappedIpv6,
                  std::string("::ffff:c0a8:0101"));
BENCHMARK_CAPTURE(convertOnce, isValid6to4Ipv6, ipconv::isValid6to4Ipv6,
                  std::string("2002:c0a8:0101:0:0:0:0:0"));

// ---- Million-digit tokens: the readings must stay linear in the length.

template <typename Read>
void readHugeToken(benchmark::State& state, Read read, std::string token) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(read(token));
    } catch (const std::out_of_range&) {
      // the expected answer for most of these tokens
    }
  }
}

constexpr std::size_t kMillion = 1000000;

BENCHMARK_CAPTURE(readHugeToken, readBigInteger_decimal, ipconv::readBigInteger,
                  std::string(kMillion, '7'))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readHugeToken, readBigInteger_octal, ipconv::readBigInteger,
                  "0" + std::string(kMillion, '7'))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readHugeToken, readBigInteger_hexadecimal, ipconv::readBigInteger,
                  "0x" + std::string(kMillion, 'f'))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readHugeToken, readBigInteger_zeros_then_small, ipconv::readBigInteger,
                  std::string(kMillion, '0') + "17")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readHugeToken, readDecimalValue_digits, ipconv::readDecimalValue,
                  std::string(kMillion, '7'))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readHugeToken, readDecimalValue_zeros_then_small, ipconv::readDecimalValue,
                  std::string(kMillion, '0') + "17")
    ->Unit(benchmark::kMicrosecond);

// ---- Building the IPv6 pattern on every call, against the compiled-once
// pattern that isValidIpv6 keeps.

const char* const kIpv6Pattern =
    R"(^(([0-9A-Fa-f]{1,4}:){7}([0-9A-Fa-f]{1,4}|:)|(([0-9A-Fa-f]{1,4}:){1,7}:)|(([0-9A-Fa-f]{1,4}:){1,6}:([0-9A-Fa-f]{1,4}))|(([0-9A-Fa-f]{1,4}:){1,5}(:[0-9A-Fa-f]{1,4}){1,2})|(([0-9A-Fa-f]{1,4}:){1,4}(:[0-9A-Fa-f]{1,4}){1,3})|(([0-9A-Fa-f]{1,4}:){1,3}(:[0-9A-Fa-f]{1,4}){1,4})|(([0-9A-Fa-f]{1,4}:){1,2}(:[0-9A-Fa-f]{1,4}){1,5})|(([0-9A-Fa-f]{1,4}:){1,1}(:[0-9A-Fa-f]{1,4}){1,6})|(:((:[0-9A-Fa-f]{1,4}){1,7}|:))|(:(:[0-9A-Fa-f]{1,4}){1,7})|((([0-9A-Fa-f]{1,4}:){1,4}:)?(([0-9]{1,3}\.){3}[0-9]{1,3})|(:(:[0-9A-Fa-f]{1,4}){0,7}:)|((:[0-9A-Fa-f]{1,4}){0,5}:(([0-9]{1,3}\.){3}[0-9]{1,3}))))$)";

void ipv6PatternBuildOnly(benchmark::State& state) {
  for (auto _ : state) {
    const std::regex pattern(kIpv6Pattern, std::regex::ECMAScript);
    benchmark::DoNotOptimize(&pattern);
  }
}
BENCHMARK(ipv6PatternBuildOnly)->Unit(benchmark::kMicrosecond);

void ipv6PatternBuiltPerCall(benchmark::State& state) {
  const std::string text = "2001:db8::1";
  for (auto _ : state) {
    const std::regex pattern(kIpv6Pattern, std::regex::ECMAScript);
    benchmark::DoNotOptimize(std::regex_match(text, pattern));
  }
}
BENCHMARK(ipv6PatternBuiltPerCall)->Unit(benchmark::kMicrosecond);

void ipv6PatternBuiltOnce(benchmark::State& state) {
  const std::string text = "2001:db8::1";
  for (auto _ : state) {
    benchmark::DoNotOptimize(ipconv::isValidIpv6(text));
  }
}
BENCHMARK(ipv6PatternBuiltOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
