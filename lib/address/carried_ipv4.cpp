#include "address/carried_ipv4.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ipconv {
namespace {

// Where each carrier keeps the IPv4 address: the bit of the IPv6 address
// (0 the highest) at which its 32 bits start. In the order of Carrier.
//
// A prefix carries an IPv4 prefix only when it fixes every bit before
// that one: then its addresses are exactly the carrier's addresses of
// that IPv4 prefix, whatever bits follow the IPv4 address (6to4's subnet
// and host). A prefix that stops earlier carries none: one shorter than
// the carrier's block holds addresses that carry nothing, a NAT64
// local-use or ISATAP prefix that stops before its /96 holds many
// carriers of each IPv4 address, and a Teredo prefix that stops in the
// server, flags or port holds clients of many servers or ports. Since the
// fixed IPv4 bits are then the highest ones, they always form a prefix of
// the IPv4 address, Teredo's inverted ones too.
constexpr int kIpv4Start[] = {96, 16, 96, 96, 96, 96};

std::optional<CarriedIpv4> carrierOf(Carrier carrier, Ipv6 address) {
  const auto with = [carrier](std::optional<Ipv4> ipv4) {
    return ipv4 ? std::optional<CarriedIpv4>{CarriedIpv4{*ipv4, 32, carrier, Ipv4{}, 0}}
                : std::nullopt;
  };
  switch (carrier) {
    case Carrier::kMapped:
      return with(mappedIpv4(address));
    case Carrier::kSixToFour:
      return with(sixToFourIpv4(address));
    case Carrier::kNat64:
      return with(nat64Ipv4(address));
    case Carrier::kTeredo:
      return teredoIpv4(address);
    case Carrier::kIsatap:
      return with(isatapIpv4(address));
    case Carrier::kCompatible:
      return with(compatibleIpv4(address));
  }
  return std::nullopt;
}

}  // namespace

std::vector<CarriedIpv4> allCarriedIpv4(const Prefix& prefix) {
  std::vector<CarriedIpv4> all;
  if (prefix.address.is4()) {
    return all;
  }
  // Each carrier's test reads only the bits before the IPv4 address, which
  // the network shares with every address of the prefix when it fixes them.
  // The compatible test also reads the low bits: a network of the form
  // ::/n holds :: and ::1, which carry nothing, and that test refuses it.
  const Ipv6 network = prefix.network().v6();
  for (const Carrier carrier : {Carrier::kMapped, Carrier::kSixToFour, Carrier::kNat64,
                                Carrier::kTeredo, Carrier::kIsatap, Carrier::kCompatible}) {
    const int start = kIpv4Start[static_cast<std::size_t>(carrier)];
    std::optional<CarriedIpv4> carried = carrierOf(carrier, network);
    if (!carried || prefix.length < start) {
      continue;
    }
    carried->length = std::min(prefix.length - start, 32);
    // A Teredo network's host bits, clear, are the client's set once inverted.
    carried->address.bits &= static_cast<std::uint32_t>(~hostMask(32, carried->length));
    all.push_back(*carried);
  }
  return all;
}

}  // namespace ipconv
