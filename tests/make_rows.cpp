// Writes seeded lines of addresses for the tests that spread one run over
// many processes, fast enough for ten million lines, and the same on every
// machine: std::mt19937_64's raw output is fixed by the standard, the
// distributions are not, so only the raw values are used.
//
// Usage: make_rows KIND COUNT SEED
//   values    one value a line, as a filter gets them: IPv4 addresses
//             mostly, IPv6 ones in full, compressed and with a dotted
//             tail, log-like lines, and now and then a refused value or a
//             blank line
//   prefixes  IPv4 prefixes /28 to /32 in 10.0.0.0/8 and IPv6 ones /60 to
//             /64 in 2001:db8::/40, and a range now and then, for
//             aggregate
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

// Text of each kind is written with snprintf into one output buffer,
// flushed in large blocks.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  Output(Output&&) = delete;
  Output& operator=(Output&&) = delete;
  ~Output() { flush(); }

  template <typename... Args>
  void print(const char* format, Args... args) {
    const int length = std::snprintf(line_, sizeof line_, format, args...);
    if (length > 0) {
      text_.append(line_, static_cast<std::size_t>(length));
    }
    if (text_.size() > (1U << 20U)) {
      flush();
    }
  }

 private:
  void flush() {
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

  std::string text_;
  char line_[256] = {};
};

unsigned byteOf(std::uint64_t bits, unsigned index) {
  return static_cast<unsigned>(bits >> (8U * index)) & 0xFFU;
}

unsigned groupOf(std::uint64_t bits, unsigned index) {
  return static_cast<unsigned>(bits >> (16U * index)) & 0xFFFFU;
}

void ipv4(Output& out, std::uint64_t bits, const char* end) {
  out.print("%u.%u.%u.%u%s", byteOf(bits, 3), byteOf(bits, 2), byteOf(bits, 1), byteOf(bits, 0),
            end);
}

void values(Output& out, std::uint64_t seed, long count) {
  std::mt19937_64 random(seed);
  for (long i = 0; i < count; ++i) {
    const std::uint64_t a = random();
    const std::uint64_t b = random();
    switch (a % 100) {
      case 0:
        out.print("%u.%u.%u.%u\n", byteOf(b, 0), byteOf(b, 1), 256 + byteOf(b, 2), byteOf(b, 3));
        break;
      case 1:
        out.print("not an address %u\n", byteOf(b, 0));
        break;
      case 2:
        out.print("\n");
        break;
      case 3:
      case 4:
      case 5:
        out.print("%x:%x:%x:%x:%x:%x:%x:%x\n", groupOf(a, 3), groupOf(a, 2), groupOf(a, 1),
                  groupOf(b, 3), groupOf(b, 2), groupOf(b, 1), groupOf(b, 0), groupOf(a, 1));
        break;
      case 6:
      case 7:
      case 8:
        out.print("2001:db8:%x::%x\n", groupOf(b, 0), groupOf(b, 1));
        break;
      case 9:
        out.print("::ffff:");
        ipv4(out, b, "\n");
        break;
      case 10:
        out.print("2002:%x:%x::1\n", groupOf(b, 1), groupOf(b, 0));
        break;
      case 11:
      case 12:
        out.print("client=");
        ipv4(out, b, ", ");
        out.print("\"GET / HTTP/1.1\" %u\n", byteOf(a, 3));
        break;
      default:
        ipv4(out, b, "\n");
        break;
    }
  }
}

// Dense enough that most of them merge, sparse enough to leave a million
// holes or so: IPv4 ones in 10.0.0.0/8, IPv6 ones in 2001:db8::/40.
void prefixes(Output& out, std::uint64_t seed, long count) {
  std::mt19937_64 random(seed);
  for (long i = 0; i < count; ++i) {
    const std::uint64_t a = random();
    const std::uint64_t b = random() & 0xFFFFFFU;  // the bits below a /8 or a /40
    if (a % 10 == 0) {
      const unsigned length = 60 + static_cast<unsigned>((a >> 8U) % 5);
      const std::uint64_t kept = b & ~((std::uint64_t{1} << (64U - length)) - 1U);
      out.print("2001:db8:%x:%x::/%u\n", static_cast<unsigned>(kept >> 16U),
                static_cast<unsigned>(kept & 0xFFFFU), length);
    } else if (a % 10 == 1) {
      const std::uint64_t first = 0x0A000000U | b;
      ipv4(out, first, "-");
      ipv4(out, std::min<std::uint64_t>(first + ((a >> 8U) % 64), 0x0AFFFFFFU), "\n");
    } else {
      const unsigned length = 28 + static_cast<unsigned>((a >> 8U) % 5);
      ipv4(out, 0x0A000000U | (b & ~((std::uint64_t{1} << (32U - length)) - 1U)), "/");
      out.print("%u\n", length);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_rows values|prefixes COUNT SEED\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
  Output out;
  if (kind == "values") {
    values(out, seed, count);
  } else if (kind == "prefixes") {
    prefixes(out, seed, count);
  } else {
    std::fprintf(stderr, "make_rows: unknown kind '%s'\n", argv[1]);
    return 2;
  }
  return 0;
}
