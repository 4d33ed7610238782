// Writes a dialogue for ipconv to standard output: COUNT conversions that
// take the twelve entries in turn, each on a random value, about one in
// eight on a text the entry refuses, then 13. The same COUNT and SEED give
// the same bytes on every machine.
//
// Usage: make_dialogue [COUNT [SEED]]
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using Random = std::mt19937_64;
__extension__ typedef unsigned __int128 U128;  // NOLINT(modernize-use-using): __extension__

std::string dottedQuad(Random& random) {
  const auto value = static_cast<std::uint32_t>(random());
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text += std::to_string((value >> shift) & 0xFFU);
    text += shift > 0 ? "." : "";
  }
  return text;
}

std::string hexGroup(std::uint64_t value, bool fourDigits) {
  std::array<char, 8> buffer{};
  std::snprintf(buffer.data(), buffer.size(), fourDigits ? "%04x" : "%x",
                static_cast<unsigned>(value & 0xFFFFU));
  return buffer.data();
}

// cppcheck-suppress constParameter ; drawing a number advances `random`
std::string bits(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += (random() & 1U) != 0 ? '1' : '0';
  }
  return text;
}

// Eight groups, about half of them zero, with the longest run of two or
// more zero groups written as "::", as people write addresses.
// cppcheck-suppress constParameter ; drawing a number advances `random`
std::string ipv6Text(Random& random) {
  std::array<std::uint64_t, 8> groups{};
  for (auto& group : groups) {
    group = (random() & 1U) != 0 ? random() & 0xFFFFU : 0;
  }
  std::size_t runStart = groups.size();  // none
  std::size_t runLength = 1;
  for (std::size_t start = 0; start < groups.size(); ++start) {
    std::size_t length = 0;
    while (start + length < groups.size() && groups.at(start + length) == 0) {
      ++length;
    }
    if (length > runLength) {
      runStart = start;
      runLength = length;
    }
  }
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i == runStart) {
      text += "::";
      i += runLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') {
      text += ':';
    }
    text += hexGroup(groups.at(i), false);
  }
  return text;
}

std::string decimal128(Random& random) {
  U128 value = random();
  value = (value << 64U) | random();
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10U)));
    value /= 10U;
  } while (value != 0);
  return text;
}

// A valid token for each entry, 1 to 12.
std::string validToken(int entry, Random& random) {
  switch (entry) {
    case 2:
      return "::ffff:" + hexGroup(random(), true) + ":" + hexGroup(random(), true);
    case 4:
      return "2002:" + hexGroup(random(), true) + ":" + hexGroup(random(), true) + ":0:0:0:0:0";
    case 6:
      return std::to_string(static_cast<std::uint32_t>(random()));
    case 7:
    case 11:
      return ipv6Text(random);
    case 8:
      return decimal128(random);
    case 10:
      return bits(random, 32);
    case 12:
      return bits(random, 128);
    default:  // 1, 3, 5 and 9 take a dotted quad
      return dottedQuad(random);
  }
}

// A token each entry refuses, with an error line or its out-of-range line.
const char* refusedToken(int entry) {
  static constexpr std::array<const char*, 12> kRefused = {
      "256.1.1.1", "::ffff:1",   "1.2.3",   "2002:c0a8:0101::",
      "1.2.3.4.5", "4294967296", "1::2::3", "0x1g",
      "01.2.3.-4", "1010",       "g::1",    "2"};
  return kRefused.at(static_cast<std::size_t>(entry - 1));
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261215UL;
  Random random(seed);
  std::string dialogue;
  for (long i = 0; i < count; ++i) {
    const int entry = static_cast<int>(i % 12) + 1;
    const bool refused = random() % 8 == 0;
    dialogue += std::to_string(entry) + "\n";
    dialogue += (refused ? std::string(refusedToken(entry)) : validToken(entry, random)) + "\n";
  }
  dialogue += "13\n";
  return std::fwrite(dialogue.data(), 1, dialogue.size(), stdout) == dialogue.size() ? 0 : 1;
}
