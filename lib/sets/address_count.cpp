#include "sets/address_count.h"

#include <array>
#include <cstdint>

namespace ipconv {

// Long division by 10^19, the largest power of ten in 64 bits, over three
// 64-bit words, most significant first; each remainder is 19 digits.
void appendCount(std::string& out, AddressCount count) {
  constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ULL;
  std::array<std::uint64_t, 3> words = {count.high(),
                                        static_cast<std::uint64_t>(count.low() >> 64U),
                                        static_cast<std::uint64_t>(count.low())};
  std::array<std::uint64_t, 4> chunks{};  // least significant first; 2^192 < 10^76
  std::size_t used = 0;
  do {
    Uint128 remainder = 0;
    for (std::uint64_t& word : words) {
      const Uint128 value = (remainder << 64U) | word;
      word = static_cast<std::uint64_t>(value / kChunk);
      remainder = value % kChunk;
    }
    chunks[used++] = static_cast<std::uint64_t>(remainder);
  } while (words[0] != 0 || words[1] != 0 || words[2] != 0);
  std::string digits = std::to_string(chunks[used - 1]);
  out += digits;
  for (std::size_t i = used - 1; i-- > 0;) {
    digits = std::to_string(chunks[i]);
    out.append(19 - digits.size(), '0');
    out += digits;
  }
}

}  // namespace ipconv
