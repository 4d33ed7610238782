// The finder walks the line once. Most bytes of a log line cannot begin an
// address, and one table look-up tells so; where one can, the run of
// characters an address is made of ("H": hex digits, '.' and ':') is
// measured, and only the pieces of it that end before a '.' or ':' or at
// the run's end are read, longest first, and only those whose neighbours
// allow them. The readers are the command line's own, so that what is
// found here is exactly what `ipconv show` would read.
#include "convert/address_finder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "convert/standard_reading.h"

namespace ipconv {
namespace {

enum : std::uint8_t {
  kHex = 1U,     // 0-9 a-f A-F
  kLetter = 2U,  // a-z A-Z
  kDigit = 4U,
  kDot = 8U,
  kColon = 16U,
};

constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if (c >= '0' && c <= '9') {
      bits = kHex | kDigit;
    } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      bits = kHex | kLetter;
    } else if ((c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z')) {
      bits = kLetter;
    } else if (c == '.') {
      bits = kDot;
    } else if (c == ':') {
      bits = kColon;
    }
    classes[c] = bits;
  }
  return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

constexpr std::uint8_t kAddressChar = kHex | kDot | kColon;  // "H"
constexpr std::uint8_t kWordChar = kLetter | kDigit;

// The longest text either reading takes:
// ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255.
constexpr std::size_t kLongest = 45;

std::uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

bool has(std::string_view line, std::size_t at, std::uint8_t bits) {
  return at < line.size() && (classOf(line[at]) & bits) != 0;
}

// Whether the character before `begin` lets an address begin there.
bool leftAllows(std::string_view line, std::size_t begin) {
  if (begin == 0) {
    return true;
  }
  const std::uint8_t before = classOf(line[begin - 1]);
  if ((before & (kWordChar | kDot)) != 0) {
    return false;
  }
  if ((before & kColon) != 0) {
    return line[begin] != ':' && (begin < 2 || (classOf(line[begin - 2]) & kAddressChar) == 0);
  }
  return true;
}

// Whether the character at `end` lets an address of the family end there.
bool rightAllows(std::string_view line, std::size_t end, bool ipv6) {
  if (end == line.size()) {
    return true;
  }
  const std::uint8_t after = classOf(line[end]);
  if ((after & kWordChar) != 0) {
    return false;
  }
  if ((after & kDot) != 0) {
    return !has(line, end + 1, kWordChar);
  }
  if ((after & kColon) != 0) {
    return !ipv6 || !has(line, end + 1, kAddressChar);
  }
  return true;
}

std::optional<Address> readPiece(std::string_view piece, bool ipv6) {
  if (ipv6) {
    const Result<Ipv6> address = readIpv6(piece);
    return address ? std::optional<Address>(address.value()) : std::nullopt;
  }
  // A dotted quad is 7 to 15 characters; most pieces without a ':' that
  // get here are words and numbers, not worth a reading.
  if (piece.size() < 7 || piece.size() > 15) {
    return std::nullopt;
  }
  const Result<Ipv4> address = readIpv4(piece);
  return address ? std::optional<Address>(address.value()) : std::nullopt;
}

// The run of address characters that begins at `begin`: where it ends,
// its first ':', and whether it holds the punctuation every address has.
struct Run {
  std::size_t end;
  std::size_t firstColon;
  bool punctuated;
};

Run runAt(std::string_view line, std::size_t begin) {
  Run run{begin, std::string_view::npos, false};
  for (; run.end < line.size(); ++run.end) {
    const std::uint8_t bits = classOf(line[run.end]);
    if ((bits & kAddressChar) == 0) {
      break;
    }
    run.punctuated = run.punctuated || (bits & (kDot | kColon)) != 0;
    if ((bits & kColon) != 0 && run.firstColon == std::string_view::npos) {
      run.firstColon = run.end;
    }
  }
  return run;
}

// The longest address that begins at `begin` within the run: tried at the
// run's end, then before each '.' or ':' inside it, no further than the
// longest address text.
std::optional<FoundAddress> longestAt(std::string_view line, std::size_t begin, const Run& run) {
  for (std::size_t end = std::min(run.end, begin + kLongest); end > begin; --end) {
    const bool atPunctuation = end == run.end || (classOf(line[end]) & (kDot | kColon)) != 0;
    const bool ipv6 = run.firstColon < end;
    if (!atPunctuation || !rightAllows(line, end, ipv6)) {
      continue;
    }
    if (const auto address = readPiece(line.substr(begin, end - begin), ipv6)) {
      return FoundAddress{begin, end - begin, *address};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FoundAddress> AddressFinder::next() {
  const std::string_view line = line_;
  std::size_t at = at_;
  while (at < line.size()) {
    if ((classOf(line[at]) & (kHex | kColon)) == 0 || !leftAllows(line, at)) {
      ++at;
      continue;
    }
    // A run without a '.' or ':' is a word or a number, and nothing inside
    // it can begin an address either.
    const Run run = runAt(line, at);
    if (run.punctuated) {
      if (auto found = longestAt(line, at, run)) {
        at_ = found->offset + found->length;
        return found;
      }
    }
    // Nothing begins here. Inside the run, every later place has a hex
    // digit, '.' or a ':' after one before it, which forbids a beginning;
    // only right after a leading ':' may one begin.
    at = line[at] == ':' ? at + 1 : run.end;
  }
  at_ = line.size();
  return std::nullopt;
}

std::vector<FoundAddress> findAddresses(std::string_view line) {
  std::vector<FoundAddress> found;
  AddressFinder finder(line);
  while (const auto address = finder.next()) {
    found.push_back(*address);
  }
  return found;
}

}  // namespace ipconv
