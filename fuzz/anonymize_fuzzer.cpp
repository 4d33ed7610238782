// Any bytes as a log line for anonymize: the first two bytes choose the
// bits kept of IPv4 (0 to 32) and IPv6 (0 to 128), the third whether
// non-global addresses are kept (its low bit); the rest is the line.
// Beyond not crashing:
//   - the output has the same bytes outside the addresses: the finder
//     finds as many addresses in it as in the line, with the same text
//     between them;
//   - every address in the output has no bit set past the kept ones: an
//     IPv4 address past the IPv4 bits, an IPv6 address that carries none
//     past the IPv6 bits, and every IPv4 address an IPv6 one carries (a
//     Teredo server's too) past the IPv4 bits, a local-use NAT64 one
//     (64:ff9b:1::/48, whose IPv4 address may stand anywhere past its 48
//     bits) none past those 48 unless all 32 of IPv4 are kept; unless it
//     does not reach globally and non-global addresses are kept;
// The addresses are those the finder finds with ports after a dot read
// (ADDRESS.PORT), as anonymize reads them.
//   - each output address is of the same family as the one it replaced;
//   - anonymizing the output again changes nothing.
// A broken promise prints why and aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/carried_ipv4.h"
#include "address/network.h"
#include "address/result.h"
#include "address/uint128.h"
#include "input_lines.h"
#include "text/address_finder.h"
#include "text/anonymize.h"

namespace {

using ipconv::Address;
using ipconv::AnonymizeOptions;
using ipconv::FoundAddress;
using ipconv::fuzz::fail;

bool ipv4Cut(ipconv::Ipv4 address, int kept) {
  return kept == 32 || (address.bits & (0xFFFFFFFFU >> static_cast<unsigned>(kept))) == 0;
}

// Whether an output address keeps no bit past the kept ones.
bool cut(const Address& address, const AnonymizeOptions& options) {
  if (address.is4()) {
    return ipv4Cut(address.v4(), options.kept.ipv4);
  }
  const int localNat64Kept = std::min(options.kept.ipv6, 48);
  if ((address.bits >> 80U) == ipconv::Uint128{0x64FF9B0001ULL} && options.kept.ipv4 < 32 &&
      (address.bits & (ipconv::kUint128Max >> static_cast<unsigned>(localNat64Kept))) != 0) {
    return false;
  }
  const std::vector<ipconv::CarriedIpv4> carried =
      ipconv::allCarriedIpv4(ipconv::Prefix{address, 128});
  if (carried.empty()) {
    return options.kept.ipv6 == 128 ||
           (address.v6().bits &
            (ipconv::kUint128Max >> static_cast<unsigned>(options.kept.ipv6))) == 0;
  }
  return std::all_of(carried.begin(), carried.end(), [&](const ipconv::CarriedIpv4& each) {
    return ipv4Cut(each.address, options.kept.ipv4) &&
           (each.carrier != ipconv::Carrier::kTeredo ||
            ipv4Cut(each.teredoServer, options.kept.ipv4));
  });
}

// A line as it can be printed: bytes outside ASCII's printable ones as
// \xHH.
std::string shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    }
  }
  return out;
}

std::string anonymizedText(std::string_view line, const AnonymizeOptions& options) {
  std::string out;
  ipconv::appendAnonymized(out, line, options);
  return out;
}

// The bytes between the addresses: before the first, between each two,
// after the last.
std::vector<std::string_view> between(std::string_view line,
                                      const std::vector<FoundAddress>& found) {
  std::vector<std::string_view> gaps;
  std::size_t done = 0;
  for (const FoundAddress& each : found) {
    gaps.push_back(line.substr(done, each.offset - done));
    done = each.offset + each.length;
  }
  gaps.push_back(line.substr(done));
  return gaps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 4096) {
    return 0;
  }
  AnonymizeOptions options;
  options.kept.ipv4 = data[0] % 33;
  options.kept.ipv6 = data[1] % 129;
  options.keepNonGlobal = (data[2] & 1U) != 0;
  const std::string_view line(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string out = anonymizedText(line, options);
  const std::string context = "'" + shown(line) + "' gave '" + shown(out) + "' keeping " +
                              std::to_string(options.kept.ipv4) + "/" +
                              std::to_string(options.kept.ipv6) +
                              (options.keepNonGlobal ? " and non-global addresses" : "");

  const ipconv::FinderOptions finder{true};
  const std::vector<FoundAddress> before = ipconv::findAddresses(line, finder);
  const std::vector<FoundAddress> after = ipconv::findAddresses(out, finder);
  if (before.size() != after.size() || between(line, before) != between(out, after)) {
    fail("the bytes outside the addresses changed: " + context);
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Address& address = after[i].address;
    if (address.is4() != before[i].address.is4()) {
      fail("an address changed its family: " + context);
    }
    if (!(options.keepNonGlobal && !ipconv::reachesGlobally(address)) && !cut(address, options)) {
      fail("an address keeps bits past the kept ones: " + context);
    }
  }
  if (anonymizedText(out, options) != out) {
    fail("anonymizing again changes the output: " + context);
  }
  return 0;
}
