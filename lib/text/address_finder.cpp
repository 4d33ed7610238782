// The finder walks the line once. Every address holds a '.' or a ':', so
// the walk goes from one of those to the next, and only around each does
// it look for where an address could begin; from there the run of
// characters an address is made of ("H": hex digits, '.' and ':') is
// measured, and only the pieces of it that end before a '.' or ':' or at
// the run's end are read, longest first, and only those whose neighbours
// allow them. The readers are the command line's own, so that what is
// found here is exactly what `ipconv show` would read.
#include "text/address_finder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr std::size_t kShortestIpv4 = 7;  // 0.0.0.0
constexpr std::size_t kLongestIpv4 = 15;  // 255.255.255.255

std::uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

bool has(std::string_view line, std::size_t at, std::uint8_t bits) {
  return at < line.size() && (classOf(line[at]) & bits) != 0;
}

// A percent escape, '%' and two hex digits, stands at `at`.
bool escapeAt(std::string_view line, std::size_t at) {
  return line[at] == '%' && has(line, at + 1, kHex) && has(line, at + 2, kHex);
}

// Whether the character before `begin` lets an address begin there.
bool leftAllows(std::string_view line, std::size_t begin) {
  if (begin == 0) {
    return true;
  }
  // After an escape the text before has ended; inside one nothing begins
  // (its second digit is blocked by the first below).
  if (begin >= 3 && escapeAt(line, begin - 3)) {
    return true;
  }
  if (escapeAt(line, begin - 1)) {
    return false;
  }
  const std::uint8_t before = classOf(line[begin - 1]);
  if ((before & (kWordChar | kDot)) != 0) {
    return false;
  }
  if ((before & kColon) != 0) {
    const bool addressTwoBefore = begin >= 2 && (classOf(line[begin - 2]) & kAddressChar) != 0;
    return line[begin] != ':' && !addressTwoBefore;
  }
  return true;
}

// Whether a port stands at `at`, as after the '.' of ADDRESS.PORT: 1 to 5
// digits, at most 65535, that nothing continues.
bool portAt(std::string_view line, std::size_t at) {
  std::size_t end = at;
  unsigned port = 0;
  for (; end < line.size() && end - at < 6 && has(line, end, kDigit); ++end) {
    port = port * 10 + static_cast<unsigned>(line[end] - '0');
  }
  if (end == at || end - at > 5 || port > 65535) {
    return false;
  }
  if (end == line.size()) {
    return true;
  }
  const std::uint8_t after = classOf(line[end]);
  return (after & kWordChar) == 0 && ((after & kDot) == 0 || !has(line, end + 1, kWordChar));
}

// Whether the character at `end` lets an address of the family end there;
// `dottedTail` when it is an IPv6 text that ends in a dotted quad.
bool rightAllows(std::string_view line, std::size_t end, bool ipv6, bool dottedTail,
                 FinderOptions options) {
  if (end == line.size()) {
    return true;
  }
  const std::uint8_t after = classOf(line[end]);
  if ((after & kWordChar) != 0) {
    return false;
  }
  if ((after & kDot) != 0) {
    return !has(line, end + 1, kWordChar) || (options.portAfterDot && portAt(line, end + 1));
  }
  if ((after & kColon) != 0) {
    return !ipv6 || dottedTail || !has(line, end + 1, kAddressChar);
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
  if (piece.size() < kShortestIpv4 || piece.size() > kLongestIpv4) {
    return std::nullopt;
  }
  const std::optional<Ipv4> address = readDottedQuad(piece);
  return address ? std::optional<Address>(*address) : std::nullopt;
}

// The run of address characters that begins at `begin`: where it ends,
// its first ':', whether it holds the punctuation every address has, and
// whether an IPv6 text could stand in it: without a "::" one needs eight
// groups, or six and a dotted quad, so at least six ':'. Most colon texts
// in logs are times ("2026:10:00:00"), passed over here unread.
struct Run {
  std::size_t end;
  std::size_t firstColon;
  bool punctuated;
  bool mayHoldIpv6;
};

Run runAt(std::string_view line, std::size_t begin) {
  // Most runs are numbers and words of hex letters: the loop only gathers
  // the classes seen, and the first ':' is looked for when there is one.
  std::size_t end = begin;
  std::uint8_t seen = 0;
#if defined(__SSE2__)
  // 16 bytes at a time while the line holds them: a log's client and
  // its times are runs of 12 to 15 characters, which cost a byte-at-a-
  // time loop more than the rest of the line's search.
  const auto within = [](__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(low)), bytes),
                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(high)), bytes));
  };
  while (end + 16 <= line.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + end));
    const __m128i dots = _mm_cmpeq_epi8(block, _mm_set1_epi8('.'));
    const __m128i colons = _mm_cmpeq_epi8(block, _mm_set1_epi8(':'));
    // '0' to '9' and ':' are neighbours; 'A' to 'F' fold onto 'a' to 'f'.
    const __m128i hexOrColon = _mm_or_si128(
        within(block, '0', ':'), within(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'f'));
    const auto inRun = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hexOrColon, dots)));
    const unsigned length = inRun == 0xFFFFU ? 16U : static_cast<unsigned>(__builtin_ctz(~inRun));
    const unsigned taken = (1U << length) - 1;  // the block's bytes in the run
    if ((static_cast<unsigned>(_mm_movemask_epi8(dots)) & taken) != 0) {
      seen |= kDot;
    }
    if ((static_cast<unsigned>(_mm_movemask_epi8(colons)) & taken) != 0) {
      seen |= kColon;
    }
    end += length;
    if (length < 16) {
      break;  // the byte-at-a-time loop below stops at once
    }
  }
#endif
  for (; end < line.size(); ++end) {
    const std::uint8_t bits = classOf(line[end]);
    if ((bits & kAddressChar) == 0) {
      break;
    }
    seen |= bits;
  }
  Run run{end, std::string_view::npos, (seen & (kDot | kColon)) != 0, false};
  if ((seen & kColon) != 0) {
    run.firstColon = line.find(':', begin);
    int colons = 0;
    for (std::size_t at = run.firstColon; at < end && !run.mayHoldIpv6; ++at) {
      if (line[at] == ':') {
        ++colons;
        run.mayHoldIpv6 = colons >= 6 || (at + 1 < end && line[at + 1] == ':');
      }
    }
  }
  return run;
}

// The longest address that begins at `begin` within the run: tried at the
// run's end, then before each '.' or ':' inside it, no further than the
// longest address text.
std::optional<FoundAddress> longestAt(std::string_view line, std::size_t begin, const Run& run,
                                      FinderOptions options) {
  std::size_t top = std::min(run.end, begin + kLongest);
  std::size_t bottom = begin;
  if (!run.mayHoldIpv6) {
    // Only a dotted quad can stand here: 7 to 15 characters, no ':'.
    top = std::min({top, run.firstColon, begin + kLongestIpv4});
    bottom = begin + kShortestIpv4 - 1;
  }
  for (std::size_t end = top; end > bottom; --end) {
    const bool atPunctuation = end == run.end || (classOf(line[end]) & (kDot | kColon)) != 0;
    const bool ipv6 = run.firstColon < end;
    if (!atPunctuation || (ipv6 && !run.mayHoldIpv6)) {
      continue;
    }
    const bool dottedTail =
        ipv6 && std::memchr(line.data() + run.firstColon, '.', end - run.firstColon) != nullptr;
    if (!rightAllows(line, end, ipv6, dottedTail, options)) {
      continue;
    }
    if (const auto address = readPiece(line.substr(begin, end - begin), ipv6)) {
      return FoundAddress{begin, end - begin, *address};
    }
  }
  return std::nullopt;
}

// Where a '.' or ':' may stand first from `at`: past every 16 bytes that
// hold neither (8 without SSE2), since most of a line holds no address;
// at the first of them in the block that holds one, where the machine
// says which.
std::size_t skipToPunctuation(std::string_view line, std::size_t at) {
#if defined(__SSE2__)
  const __m128i dots = _mm_set1_epi8('.');
  const __m128i colons = _mm_set1_epi8(':');
  for (; at + 16 <= line.size(); at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(block, dots), _mm_cmpeq_epi8(block, colons));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    if (mask != 0) {
      return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighs = 0x8080808080808080U;
  // A byte of the word that is zero sets its high bit here; a byte above
  // one that is zero may too, but never one below the first.
  const auto zeroBytes = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + at, 8);
    const std::uint64_t found = zeroBytes(word ^ (kOnes * '.')) | zeroBytes(word ^ (kOnes * ':'));
    if (found != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      at += static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
#endif
      break;
    }
  }
  return at;
}

}  // namespace

std::optional<FoundAddress> AddressFinder::next() {
  const std::string_view line = line_;
  std::size_t at = at_;
  while (at < line.size()) {
    // Every address holds a '.' or a ':', so the bytes up to the next one
    // go by in a loop whose branch is nearly always the same, and the
    // look begins where the run of address characters around it begins.
    // Before that run a place may begin only a run without a '.' or ':',
    // which the scan below would pass over anyway, finding nothing.
    std::size_t punctuation = skipToPunctuation(line, at);
    while (punctuation < line.size() && (classOf(line[punctuation]) & (kDot | kColon)) == 0) {
      ++punctuation;
    }
    if (punctuation == line.size()) {
      break;
    }
    const std::size_t from = at;
    at = punctuation;
    while (at > from && (classOf(line[at - 1]) & kAddressChar) != 0) {
      --at;
    }
    // From the run's beginning to the '.' or ':' and just past it, each
    // place that may begin an address is tried; every try ends past it.
    while (at <= punctuation) {
      if ((classOf(line[at]) & (kHex | kColon)) == 0 || !leftAllows(line, at)) {
        ++at;
        continue;
      }
      const Run run = runAt(line, at);
      if (run.punctuated) {
        if (auto found = longestAt(line, at, run, options_)) {
          at_ = found->offset + found->length;
          return found;
        }
      }
      // Nothing begins here. Inside the run, every later place has a hex
      // digit, '.' or a ':' after one before it, which forbids a beginning;
      // only right after a leading ':' may one begin.
      at = line[at] == ':' ? at + 1 : run.end;
    }
  }
  at_ = line.size();
  return std::nullopt;
}

std::vector<FoundAddress> findAddresses(std::string_view line, FinderOptions options) {
  std::vector<FoundAddress> found;
  AddressFinder finder(line, options);
  while (const auto address = finder.next()) {
    found.push_back(*address);
  }
  return found;
}

}  // namespace ipconv
