// The dotted quad, read in one pass. The menu reads IPv4 by the same rules
// and shows its own message for any refusal (menu_reading.cpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/messages.h"
#include "convert/standard_reading.h"

namespace ipconv {

// Refuses: "" (empty), "1.2.3" (too few bytes), "1.2.3.4.5" (too many),
// "1..2.3", "1.2.3." and "+1.2.3.4" (a digit expected), "1.2.3.0004"
// (four digits), "1.2.3.256" (above 255), "1,2.3.4" (a dot expected) and
// "1.2.3.4 " (anything after the fourth byte).
Result<Ipv4> readIpv4(std::string_view text) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  const std::size_t size = text.size();
  std::uint32_t bits = 0;
  std::size_t at = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at == size) {
        return Refusal{message::kTooFewBytes, at + 1};
      }
      if (text[at] != '.') {
        return Refusal{message::kExpectedDot, at + 1};
      }
      ++at;
    }
    const std::size_t start = at;
    unsigned byte = 0;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) {
      if (at - start == 3) {
        return Refusal{message::kByteTooLong, at + 1};
      }
      byte = byte * 10 + static_cast<unsigned>(text[at] - '0');
    }
    if (at == start) {
      return Refusal{message::kExpectedDigit, at + 1};
    }
    if (byte > 255) {
      return Refusal{message::kByteAbove255[part], start + 1};
    }
    bits = (bits << 8U) | byte;
  }
  if (at != size) {
    return Refusal{text[at] == '.' ? message::kTooManyBytes : message::kUnexpected, at + 1};
  }
  return Ipv4{bits};
}

}  // namespace ipconv
