// The floor of the filter benchmark: what the least C program doing the same
// work costs. It reads lines with fgets, parses each with inet_pton and
// writes its value with buffered stdio, as `ipconv ipv4-to-decimal` and
// `ipconv ipv6-to-decimal` do; a line inet_pton refuses gives an empty line.
//
// Usage: filter_floor 4|6 <ADDRESSES >VALUES
#include <arpa/inet.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 U128;  // NOLINT(modernize-use-using)

// 2^128 - 1 has 39 digits.
void printUint128(U128 value) {
  std::array<char, 40> digits{};
  std::size_t at = digits.size() - 1;
  do {
    digits.at(--at) = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  std::fputs(&digits.at(at), stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool six = argc > 1 && std::strcmp(argv[1], "6") == 0;
  std::array<char, 256> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), stdin) != nullptr) {
    line.at(std::strcspn(line.data(), "\r\n")) = '\0';
    if (six) {
      std::array<unsigned char, 16> bytes{};
      if (inet_pton(AF_INET6, line.data(), bytes.data()) == 1) {
        U128 value = 0;
        for (const unsigned char byte : bytes) {
          value = (value << 8U) | byte;
        }
        printUint128(value);
      }
    } else {
      in_addr address{};
      if (inet_pton(AF_INET, line.data(), &address) == 1) {
        std::printf("%u", ntohl(address.s_addr));
      }
    }
    std::putchar('\n');
  }
  return std::ferror(stdout) != 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
