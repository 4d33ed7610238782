/*
 * Turns the text of a subnet request into prefix lengths or host counts, lays subnets out inside a
 * prefix, and writes an address range as lines of text. The readers return either a value or a
 * refusal, whose position in a list of counts is counted from 1. Planning turns host counts into
 * host bits, checks the total against the prefix, and only then places anything. The line writer
 * keeps its place between calls, so one object serves one pass over its range. The neighbour
 * functions test for the ends of the address space before doing arithmetic that would wrap there.
 */
#include "sets/subnets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "address/messages.h"
#include "address/standard_reading.h"
#include "address/write_text.h"

namespace ipconv {
namespace {

// The text of each last byte and its newline, padded to four bytes so
// that every line copies the same number.
struct ByteLine {
  std::array<char, 4> text;
  // Counts the digits and the newline but not the padding: 2 for "7", 4 for "255".
  std::size_t size;
};
constexpr std::array<ByteLine, 256> kByteLines = [] {
  std::array<ByteLine, 256> lines{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    ByteLine& line = lines[byte];
    std::size_t size = 0;
    if (byte >= 100) {
      line.text[size++] = static_cast<char>('0' + byte / 100);
    }
    if (byte >= 10) {
      line.text[size++] = static_cast<char>('0' + byte / 10 % 10);
    }
    line.text[size++] = static_cast<char>('0' + byte % 10);
    line.text[size++] = '\n';
    line.size = size;
  }
  return lines;
}();

}  // namespace

Result<int> readSubnetLength(std::string_view text, const Prefix& prefix) {
  const Result<int> length = readSlashedLength(text, prefix.address.width());
  if (length && length.value() < prefix.length) {
    return Refusal{message::kSubnetShorter};
  }
  return length;
}

Result<int> readPartsLength(std::string_view text, const Prefix& prefix) {
  const Result<Uint128> parts = readNumber(text, 128);
  if (!parts) {
    return parts.refusal();
  }
  const Uint128 count = parts.value();
  // Clearing the lowest set bit leaves 0 only for a power of two; 0 itself would pass that test,
  // so it is refused separately.
  if (count == 0 || (count & (count - 1)) != 0) {
    return Refusal{message::kPartsNotPowerOfTwo};
  }
  // For 8 parts bitLength gives 4, so 3 bits are added and a /24 is cut into /27s.
  const int bits = bitLength(count) - 1;
  if (bits > prefix.address.width() - prefix.length) {
    return Refusal{message::kTooManyParts};
  }
  return prefix.length + bits;
}

Result<std::vector<Uint128>> readHostCounts(std::string_view text) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  std::vector<Uint128> counts;
  std::size_t start = 0;
  for (;;) {
    // With no comma left, find's npos is capped to the text's size, which marks the last piece.
    // After a trailing comma, as in "10,", that piece is empty and is refused at position 4.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = text.substr(start, comma - start);
    if (piece.empty()) {
      return Refusal{message::kNoHostCount, start + 1};
    }
    const Result<Uint128> count = readNumber(piece, 128);
    if (!count) {
      // The number's own refusal counts from the piece; placed in the list.
      Refusal refusal = count.refusal();
      if (refusal.position > 0) {
        refusal.position += start;
      }
      return refusal;
    }
    if (count.value() == 0) {
      return Refusal{message::kZeroHosts, start + 1};
    }
    counts.push_back(count.value());
    if (comma == text.size()) {
      return counts;
    }
    start = comma + 1;
  }
}

// For IPv4, 6 hosts need bitLength(7) = 3 bits and 7 need bitLength(8) = 4. The largest count is
// handled apart because adding 1 to it would wrap to 0.
int hostBitsFor(Uint128 hosts, Family family) {
  if (hosts <= 1) {
    return 0;
  }
  if (family == Family::kIpv6) {
    return bitLength(hosts - 1);
  }
  if (hosts == 2) {
    return 1;  // a /31, both addresses hosts
  }
  // 2^bits - 2 >= hosts: the network and broadcast addresses come off.
  return hosts == kUint128Max ? 129 : bitLength(hosts + 1);
}

SubnetPlan planSubnets(const Prefix& within, const std::vector<Uint128>& hosts) {
  const Family family = within.address.family;
  std::vector<int> bits(hosts.size());
  std::transform(hosts.begin(), hosts.end(), bits.begin(),
                 [family](Uint128 count) { return hostBitsFor(count, family); });
  std::vector<std::size_t> order(hosts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&bits](std::size_t a, std::size_t b) { return bits[a] > bits[b]; });

  AddressCount needed;
  for (const int each : bits) {
    needed += AddressCount::power(each);
  }
  const int width = within.address.width();
  const AddressCount size = AddressCount::power(width - within.length);
  SubnetPlan plan;
  // Must come before placement: a count too large for the family has more bits than the width,
  // which would make the length below negative.
  if (size < needed) {
    plan.missing = needed - size;
    return plan;
  }
  plan.subnets.reserve(hosts.size());
  Address next = within.network();
  for (const std::size_t index : order) {
    const Prefix subnet{next, width - bits[index]};
    plan.subnets.push_back({subnet, hosts[index], index});
    // Past the prefix's end only after its last subnet, when nothing reads it.
    next.bits = subnet.last().bits + 1;
  }
  return plan;
}

// The fill is tested only between pieces, so an IPv4 block can overshoot it by up to 4096 bytes.
// The call that returns false may itself have appended lines, so the caller still has to write
// them; a buffer already at `fill` gains nothing until it is emptied.
bool AddressLines::appendTo(std::string& out, std::size_t fill) {
  while (!done_ && out.size() < fill) {
    if (next_.is4()) {
      appendIpv4Block(out);
      continue;
    }
    appendShortIpv6(out, next_.v6());
    out += '\n';
    // Compared before stepping, so a range ending at the highest address stops instead of
    // wrapping.
    if (next_ == last_) {
      done_ = true;
    } else {
      ++next_.bits;
    }
  }
  return !done_;
}

// Up to the end of the next address's /24 block, or of the range. Each
// line copies 16 bytes of the head and 4 of the byte's line, whatever
// their lengths, and moves on by their lengths; so the buffer has room
// for the widest line after the last.
void AddressLines::appendIpv4Block(std::string& out) {
  const auto first = static_cast<std::uint32_t>(next_.bits);
  const std::uint32_t end = std::min(static_cast<std::uint32_t>(last_.bits), first | 0xFFU);
  std::string headText;
  appendDottedQuad(headText, Ipv4{first});
  // Keeps the text through its last dot, "10.0.0." for 10.0.0.5. That is at most 12 bytes, so it
  // fits the 16 of the head.
  headText.resize(headText.rfind('.') + 1);
  std::array<char, 16> head{};
  std::memcpy(head.data(), headText.data(), headText.size());

  constexpr std::size_t kWidest = 16;
  const std::size_t start = out.size();
  const std::size_t lines = end - first + 1;
  out.resize(start + lines * kWidest + kWidest);
  char* at = &out[start];
  for (unsigned byte = first & 0xFFU; byte <= (end & 0xFFU); ++byte) {
    std::memcpy(at, head.data(), head.size());
    at += headText.size();
    const ByteLine& line = kByteLines[byte];
    std::memcpy(at, line.text.data(), line.text.size());
    at += line.size;
  }
  // Cuts off the unused room and the padding copied after the last line.
  out.resize(static_cast<std::size_t>(at - out.data()));
  if (end == static_cast<std::uint32_t>(last_.bits)) {
    done_ = true;
  } else {
    next_.bits = end + 1U;
  }
}

std::optional<Prefix> previousPrefix(const Prefix& prefix) {
  const Address network = prefix.network();
  if (prefix.length == 0 || network.bits == 0) {
    return std::nullopt;
  }
  return Prefix{{network.family, network.bits - (prefix.hostBits() + 1)}, prefix.length};
}

std::optional<Prefix> nextPrefix(const Prefix& prefix) {
  const Address last = prefix.last();
  if (last.bits == hostMask(last.width(), 0)) {
    return std::nullopt;  // also every /0
  }
  return Prefix{{last.family, last.bits + 1}, prefix.length};
}

std::optional<Prefix> parentPrefix(const Prefix& prefix) {
  if (prefix.length == 0) {
    return std::nullopt;
  }
  const Prefix parent{prefix.address, prefix.length - 1};
  return Prefix{parent.network(), parent.length};
}

void appendPlanShortfall(std::string& out, const Prefix& within, const SubnetPlan& plan) {
  out += "the subnets do not fit in ";
  appendPrefix(out, Prefix{within.network(), within.length});
  out += ": ";
  appendCount(out, plan.missing);
  out += plan.missing == AddressCount{1} ? " address missing" : " addresses missing";
}

}  // namespace ipconv
