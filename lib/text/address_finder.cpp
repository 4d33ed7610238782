// The finder walks the line once. Every address holds a '.' or a ':', and
// the line is first sifted, 128 bytes at a time, for the few of those
// that could be an address's first (see sift below); only around each of
// those does the walk look for where an address could begin. From there
// the run of characters an address is made of ("H": hex digits, '.' and
// ':') is measured, and only the pieces of it that end before a '.' or
// ':' or at the run's end are read, longest first, and only those whose
// neighbours allow them. The readers are the command line's own, so that
// what is found here is exactly what `ipconv show` would read.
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
#include "address/uint128.h"

// SSE2 is part of every x86-64 processor; AVX2 takes a block in two loads
// where SSE2 takes four, and is chosen when the processor says it has it,
// its code compiled for that machine alone. Elsewhere (the page's
// WebAssembly) a plain loop does the same. IPCONV_FINDER_PLAIN and
// IPCONV_FINDER_NO_AVX2 hold a build to the slower ways, for the tests.
#if defined(__SSE2__) && !defined(IPCONV_FINDER_PLAIN)
#define IPCONV_FINDER_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(IPCONV_FINDER_NO_AVX2)
#define IPCONV_FINDER_AVX2 1
#include <immintrin.h>
#endif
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
struct CharRun {
  std::size_t end;
  std::size_t firstColon;
  bool punctuated;
  bool mayHoldIpv6;
};

CharRun runAt(std::string_view line, std::size_t begin) {
  // Most runs are numbers and words of hex letters: the loop only gathers
  // the classes seen, and the first ':' is looked for when there is one.
  std::size_t end = begin;
  std::uint8_t seen = 0;
#if defined(IPCONV_FINDER_SSE2)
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
  CharRun run{end, std::string_view::npos, (seen & (kDot | kColon)) != 0, false};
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
bool longestAt(std::string_view line, std::size_t begin, const CharRun& run, FinderOptions options,
               FoundAddress& found) {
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
      found.offset = begin;
      found.length = end - begin;
      found.address = *address;
      return true;
    }
  }
  return false;
}

struct Quad {
  std::uint32_t bits;
  std::size_t end;
};

// One byte of a dotted quad from `at` on, 1 to 3 digits that no fourth
// follows, where the line holds 4 bytes from `at` at least; `at` moves
// past it.
std::optional<unsigned> quadByteAt(std::string_view line, std::size_t& at) {
  const auto digitAt = [&line](std::size_t place) {
    return static_cast<unsigned>(static_cast<unsigned char>(line[place])) - '0';
  };
  unsigned byte = digitAt(at);
  if (byte > 9) {
    return std::nullopt;
  }
  for (int more = 0; more < 2; ++more) {
    const unsigned digit = digitAt(++at);
    if (digit > 9) {
      return byte;
    }
    byte = byte * 10 + digit;
  }
  ++at;
  return digitAt(at) <= 9 || byte > 255 ? std::nullopt : std::optional<unsigned>(byte);
}

// The dotted quad from `begin`, where the line holds 16 bytes from there
// at least: the text and the byte after it lie within them, so no byte
// read needs a look at the line's end first.
std::optional<Quad> quadWithin16(std::string_view line, std::size_t begin) {
  Quad quad{0, begin};
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && line[quad.end++] != '.') {
      return std::nullopt;
    }
    const std::optional<unsigned> byte = quadByteAt(line, quad.end);
    if (!byte) {
      return std::nullopt;
    }
    quad.bits = (quad.bits << 8U) | *byte;
  }
  return quad;
}

// The same near the line's end: the digits and dots from `begin`, read
// whole. Where more of them follow a dotted quad, neither reading takes
// it: here it is no dotted quad, there the byte after it continues it.
std::optional<Quad> quadNearEnd(std::string_view line, std::size_t begin) {
  std::size_t end = begin;
  while (has(line, end, kDigit | kDot)) {
    ++end;
  }
  const std::optional<Ipv4> address = readDottedQuad(line.substr(begin, end - begin));
  return address ? std::optional<Quad>(Quad{address->bits, end}) : std::nullopt;
}

// The dotted quad from `begin` when it is the whole run of address
// characters there and may end where it does: what longestAt would take
// first, found without measuring the run (most addresses in logs are
// IPv4, standing alone).
bool quadFillingRun(std::string_view line, std::size_t begin, FinderOptions options,
                    FoundAddress& found) {
  const std::optional<Quad> quad =
      line.size() - begin >= 16 ? quadWithin16(line, begin) : quadNearEnd(line, begin);
  if (!quad || has(line, quad->end, kAddressChar) ||
      !rightAllows(line, quad->end, false, false, options)) {
    return false;
  }
  found.offset = begin;
  found.length = quad->end - begin;
  found.address = Ipv4{quad->bits};
  return true;
}

// The sifting. Every address has a first '.' or ':', and the run of
// address characters around it holds what the address needs:
//   - a first '.' belongs to a dotted quad (an IPv6 text has a ':'
//     before any '.'), so it stands between two digits, and 2 to 4 bytes
//     after it stands another such '.', and 2 to 4 after that a third;
//   - a first ':' belongs to an IPv6 text of at most kLongest characters
//     from it on, and that holds a "::", or six ':' at least (eight
//     groups, or six and a dotted quad).
// Those are worked out for 128 bytes at once (a whole log line, mostly)
// from three bits a byte, with shifts and ands; the rest of the line (the
// times of a log, "HTTP/1.1", "index.html", version numbers) never
// reaches the byte-at-a-time search. The sifting may let through too
// much, never too little: where the line goes on past the 128 bytes, what
// lies there counts as what would let a place through.

constexpr std::size_t kBlock = 64;
constexpr std::size_t kWindow = 128;

// One bit a byte, the lowest for the first.
struct BlockClasses {
  std::uint64_t digit = 0;
  std::uint64_t dot = 0;
  std::uint64_t colon = 0;
};

// Whether fewer than six bits are set: each step clears the lowest.
bool fewerThanSix(Uint128 bits) {
  auto low = static_cast<std::uint64_t>(bits);
  auto high = static_cast<std::uint64_t>(bits >> 64U);
  for (int cleared = 0; cleared < 5; ++cleared) {
    if (low != 0) {
      low &= low - 1;
    } else {
      high &= high - 1;
    }
  }
  return (low | high) == 0;
}

unsigned lowestOne(Uint128 bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  return low != 0
             ? static_cast<unsigned>(__builtin_ctzll(low))
             : 64U +
                   static_cast<unsigned>(__builtin_ctzll(static_cast<std::uint64_t>(bits >> 64U)));
}

// The classes of 128 bytes, as one word each.
struct WindowClasses {
  Uint128 digit = 0;
  Uint128 dot = 0;
  Uint128 colon = 0;
};

WindowClasses widen(const BlockClasses& low, const BlockClasses& high) {
  const auto wide = [](std::uint64_t lowBits, std::uint64_t highBits) {
    return (Uint128{highBits} << 64U) | lowBits;
  };
  return {wide(low.digit, high.digit), wide(low.dot, high.dot), wide(low.colon, high.colon)};
}

#if defined(IPCONV_FINDER_SSE2)
BlockClasses droppedFrom(BlockClasses classes, unsigned dropped) {
  classes.digit >>= dropped;
  classes.dot >>= dropped;
  classes.colon >>= dropped;
  return classes;
}

// A line shorter than 64 bytes, a byte at a time: the rarest case.
WindowClasses classifyShort(std::string_view line) {
  BlockClasses classes;
  for (std::size_t place = 0; place < line.size() && place < kBlock; ++place) {
    const std::uint8_t bits = classOf(line[place]);
    const auto bitFor = [bits, place](std::uint8_t of) {
      return std::uint64_t{(bits & of) != 0 ? 1U : 0U} << place;
    };
    classes.digit |= bitFor(kDigit);
    classes.dot |= bitFor(kDot);
    classes.colon |= bitFor(kColon);
  }
  return widen(classes, BlockClasses{});
}

// Bytes '0' to '9' are those that, moved up by 0x50, are the ten lowest
// as signed bytes.
inline BlockClasses wholeSse2(const char* block) {
  BlockClasses classes;
  for (unsigned place = 0; place < kBlock; place += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + place));
    const auto bitsOf = [place](__m128i found) {
      return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(found))} << place;
    };
    classes.digit |=
        bitsOf(_mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x50)), _mm_set1_epi8(-128 + 10)));
    classes.dot |= bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
    classes.colon |= bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')));
  }
  return classes;
}

// The window of a line of 64 bytes or more: past its end the line's last
// 64 bytes are classified, and those before the window's part of them
// dropped. classifyAvx2 is the same with other instructions: a function
// compiled for one set may not be inlined into one for another.
WindowClasses classifySse2(std::string_view line, std::size_t at) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  if (size < kBlock) {
    return classifyShort(line);
  }
  std::array<BlockClasses, 2> blocks{};
  for (std::size_t half = 0; half < 2; ++half) {
    const std::size_t block = at + half * kBlock;
    if (block + kBlock <= size) {
      blocks[half] = wholeSse2(data + block);
    } else if (block < size) {
      blocks[half] = droppedFrom(wholeSse2(data + size - kBlock),
                                 static_cast<unsigned>(block + kBlock - size));
    }
  }
  return widen(blocks[0], blocks[1]);
}
#endif

#if defined(IPCONV_FINDER_AVX2)
// Lambdas would not take the function's target, so each step is spelt out.
__attribute__((target("avx2"), always_inline)) inline BlockClasses wholeAvx2(const char* block) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  const __m256i digitsAbove = _mm256_set1_epi8(0x50);
  const __m256i digitsBelow = _mm256_set1_epi8(-128 + 10);
  const __m256i dot = _mm256_set1_epi8('.');
  const __m256i colon = _mm256_set1_epi8(':');
  const auto lowDigits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(digitsBelow, _mm256_add_epi8(low, digitsAbove))));
  const auto highDigits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(digitsBelow, _mm256_add_epi8(high, digitsAbove))));
  const auto lowDots =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, dot)));
  const auto highDots =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, dot)));
  const auto lowColons =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, colon)));
  const auto highColons =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, colon)));
  BlockClasses classes;
  classes.digit = lowDigits | (std::uint64_t{highDigits} << 32U);
  classes.dot = lowDots | (std::uint64_t{highDots} << 32U);
  classes.colon = lowColons | (std::uint64_t{highColons} << 32U);
  return classes;
}

__attribute__((target("avx2"))) WindowClasses classifyAvx2(std::string_view line, std::size_t at) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  if (size < kBlock) {
    return classifyShort(line);
  }
  std::array<BlockClasses, 2> blocks{};
  for (std::size_t half = 0; half < 2; ++half) {
    const std::size_t block = at + half * kBlock;
    if (block + kBlock <= size) {
      blocks[half] = wholeAvx2(data + block);
    } else if (block < size) {
      blocks[half] = droppedFrom(wholeAvx2(data + size - kBlock),
                                 static_cast<unsigned>(block + kBlock - size));
    }
  }
  return widen(blocks[0], blocks[1]);
}
#endif

// The classes of the 128 bytes of the line from `at` on, none past its
// end, as fast as the machine allows: chosen once.
using Classify = WindowClasses (*)(std::string_view, std::size_t);
#if defined(IPCONV_FINDER_AVX2)
const Classify kClassify = [] {
  __builtin_cpu_init();
  // An int from GCC, a bool from clang.
  const auto avx2 = static_cast<bool>(__builtin_cpu_supports("avx2"));
  return avx2 ? &classifyAvx2 : &classifySse2;
}();
#elif defined(IPCONV_FINDER_SSE2)
const Classify kClassify = &classifySse2;
#else
// Without SSE2 the window's digits are not looked at, as if every byte
// were one, which lets through every '.' that the spacing of the dots
// allows; the 8 bytes of a word that holds no '.' or ':' go by at once,
// as most of a line does.
WindowClasses classifyPlain(std::string_view line, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighs = 0x8080808080808080U;
  // A byte of the word that is zero sets its high bit here, and some
  // byte is when one is set.
  const auto zeroBytes = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
  std::array<BlockClasses, 2> blocks{};
  const std::size_t end = std::min(line.size(), at + kWindow);
  for (std::size_t word = at; word < end; word += 8) {
    if (word + 8 <= end) {
      std::uint64_t bytes = 0;
      std::memcpy(&bytes, line.data() + word, 8);
      if ((zeroBytes(bytes ^ (kOnes * '.')) | zeroBytes(bytes ^ (kOnes * ':'))) == 0) {
        continue;
      }
    }
    BlockClasses& block = blocks[(word - at) / kBlock];
    for (std::size_t place = word; place < end && place < word + 8; ++place) {
      const std::uint64_t bit = std::uint64_t{1} << ((place - at) % kBlock);
      if (line[place] == '.') {
        block.dot |= bit;
      } else if (line[place] == ':') {
        block.colon |= bit;
      }
    }
  }
  blocks[0].digit = blocks[1].digit = ~std::uint64_t{0};
  return widen(blocks[0], blocks[1]);
}
const Classify kClassify = &classifyPlain;
#endif

// The places of the 128 bytes of the line from `at` on that may be an
// address's first '.' or ':'; `digitBefore` when the byte before them is
// a digit.
Uint128 sift(std::string_view line, std::size_t at, bool digitBefore) {
  const WindowClasses classes = kClassify(line, at);
  const Uint128 digits = classes.digit;
  const Uint128 dots = classes.dot;
  const Uint128 colons = classes.colon;
  // The top `bits` bits, where a shift down brings in what lies past the
  // window: nothing when the line ends in it.
  const bool goesOn = at + kWindow < line.size();
  const auto past = [goesOn](unsigned bits) {
    return goesOn ? ~(~Uint128{0} >> bits) : Uint128{0};
  };
  // Dots between two digits; those with another 2 to 4 bytes on; those
  // with such a one 2 to 4 bytes on.
  const Uint128 split = dots & ((digits << 1U) | (digitBefore ? Uint128{1} : Uint128{0})) &
                        ((digits >> 1U) | past(1));
  const auto soon = [&](Uint128 bits) {
    return (bits >> 2U) | (bits >> 3U) | (bits >> 4U) | past(4);
  };
  Uint128 candidates = split & soon(split & soon(split));
  if (colons == 0) {
    return candidates;
  }
  // The ':' of a window that holds a "::" or six ':' all go through: the
  // first ':' of an IPv6 text found makes the search pass over the rest
  // of its own, and colon texts that are no addresses are rare. A ':' so
  // near the end that a text from it may go on past the window goes
  // through too.
  const Uint128 pairs = colons & ((colons >> 1U) | past(1));  // "::" from here
  if (pairs != 0 || !fewerThanSix(colons)) {
    return candidates | colons;
  }
  return candidates | (colons & past(kLongest - 1));
}

// The address that begins at `begin`, where one may: a dotted quad that
// fills its run first, else the longest in the run, which `run` then
// holds.
bool addressAt(std::string_view line, std::size_t begin, FinderOptions options, FoundAddress& found,
               CharRun& run) {
  if (quadFillingRun(line, begin, options, found)) {
    return true;
  }
  run = runAt(line, begin);
  return run.punctuated && longestAt(line, begin, run, options, found);
}

// The address that begins the line, as the search's first try there
// finds it.
bool addressAtStart(std::string_view line, FinderOptions options, FoundAddress& found) {
  CharRun run{};
  return !line.empty() && (classOf(line[0]) & (kHex | kColon)) != 0 &&
         addressAt(line, 0, options, found, run);
}

}  // namespace

// The found address is written in place, where the caller keeps it: an
// optional returned through three calls costs a web log's line more than
// reading its dotted quad.
bool AddressFinder::next(FoundAddress& found) { return atStart(found) || search(found); }

std::optional<FoundAddress> AddressFinder::next() {
  FoundAddress found;
  if (next(found)) {
    return found;
  }
  return std::nullopt;
}

// Logs and tables mostly begin a line with its address (a web server's
// client): the search would try the line's start first, and trying it
// before the line is sifted spares the sifting to a caller that wants only
// the first address. Where nothing begins there the search goes on as
// ever, and tries the start again only if the sifting sends it there.
bool AddressFinder::atStart(FoundAddress& found) {
  if (at_ != 0 || sifted_) {
    return false;
  }
  if (addressAtStart(line_, options_, found)) {
    at_ = found.offset + found.length;
    return true;
  }
  return false;
}

bool AddressFinder::search(FoundAddress& found) {
  const std::string_view line = line_;
  std::size_t at = at_;
  while (at < line.size()) {
    // The look begins where the run of address characters around the
    // next place the sifting let through begins. Every address has its
    // first '.' or ':' among those places, and begins in that run.
    const std::size_t punctuation = nextCandidate(at);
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
      CharRun run{};
      if (addressAt(line, at, options_, found, run)) {
        at_ = found.offset + found.length;
        return true;
      }
      // Nothing begins here. Inside the run, every later place has a hex
      // digit, '.' or a ':' after one before it, which forbids a beginning;
      // only right after a leading ':' may one begin.
      at = line[at] == ':' ? at + 1 : run.end;
    }
  }
  at_ = line.size();
  return false;
}

std::size_t AddressFinder::nextCandidate(std::size_t from) {
  if (!sifted_) {
    sifted_ = true;
    candidates_ = sift(line_, 0, false);
  }
  for (;;) {
    if (from < window_ + kWindow) {
      Uint128 candidates = candidates_;
      if (from > window_) {
        candidates &= ~Uint128{0} << (from - window_);
      }
      if (candidates != 0) {
        return window_ + lowestOne(candidates);
      }
    }
    std::size_t window = window_ + kWindow;
    if (window >= line_.size()) {
      return line_.size();
    }
    if (from >= window + kWindow) {
      window = from - from % kWindow;  // far past what is sifted
    }
    window_ = window;
    candidates_ = sift(line_, window, (classOf(line_[window - 1]) & kDigit) != 0);
  }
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
