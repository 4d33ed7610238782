#include "text/anonymize.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "address/address_type.h"
#include "address/carried_ipv4.h"
#include "address/write_text.h"
#include "text/address_finder.h"

namespace ipconv {
namespace {

std::uint32_t cut(std::uint32_t bits, int kept) {
  return bits & static_cast<std::uint32_t>(~hostMask(32, kept));
}

Uint128 cut(Uint128 bits, int kept) { return bits & ~hostMask(128, kept); }

Uint128 at(std::uint32_t ipv4, unsigned shift) { return Uint128{ipv4} << shift; }

constexpr Uint128 kLow32 = 0xFFFFFFFFU;

Ipv6 cutByCarrier(Ipv6 address, KeptBits kept) {
  const Uint128 bits = address.bits;
  const Uint128 lowCut = cut(static_cast<std::uint32_t>(bits), kept.ipv4);
  // Mapped, compatible and the well-known NAT64 prefix fix all 96 bits
  // before the IPv4 address.
  if (mappedIpv4(address) || isNat64WellKnown(address)) {
    return Ipv6{(bits & ~kLow32) | lowCut};
  }
  if (compatibleIpv4(address)) {
    return Ipv6{lowCut};
  }
  // Teredo decides all 128 bits: its flags, port and client stand where
  // ISATAP's identifier would, and zero flags and port end that.
  if (const auto teredo = teredoIpv4(address)) {
    return Ipv6{(kTeredoHigh32 << 96U) | at(cut(teredo->teredoServer.bits, kept.ipv4), 64) |
                Uint128{static_cast<std::uint32_t>(~cut(teredo->address.bits, kept.ipv4))}};
  }
  // The rest route by a prefix that carries an IPv4 address (6to4), or by
  // any prefix when they end in ISATAP's identifier.
  // Local-use NAT64 (RFC 8215) may carry its IPv4 address at any of RFC
  // 6052's lengths from /48 on, which the address does not tell: the
  // IPv6 rule alone cuts it, no further than its 48 fixed bits, so that
  // nothing of the IPv4 address survives whatever the layout.
  if (isNat64LocalUse(address)) {
    return Ipv6{cut(bits, kept.ipv4 == 32 ? kept.ipv6 : std::min(kept.ipv6, 48))};
  }
  const auto sixToFour = sixToFourIpv4(address);
  const bool isatap = isatapIpv4(address).has_value();
  Uint128 out = 0;
  if (sixToFour) {
    out = (Uint128{kSixToFourGroup} << 112U) | at(cut(sixToFour->bits, kept.ipv4), 80);
  } else if (isatap) {
    out = cut(bits, std::min(kept.ipv6, 64));
  } else {
    return Ipv6{cut(bits, kept.ipv6)};
  }
  if (isatap) {
    out |= (bits & (kLow32 << 32U)) | lowCut;
  }
  return Ipv6{out};
}

// A cut below 32 bits can leave another address in Teredo's 2001::/32
// (2001:db8::1, or an ISATAP address's prefix), where the zero bits of the
// client, stored inverted, read as 255.255.255.255: as a Teredo address
// it is cut once more, so that it reads as anonymized and anonymizing it
// again changes nothing.
Ipv6 anonymizedIpv6(Ipv6 address, KeptBits kept) {
  const Ipv6 result = cutByCarrier(address, kept);
  return teredoIpv4(result) && !teredoIpv4(address) ? cutByCarrier(result, kept) : result;
}

// The finder takes an address beside a ':' that cannot continue it
// ("from:2001:db8::1", "2001:db8::1: x"); a cut that leaves "::" at that
// end would join the two into ":::", which no reader takes. One zero group
// written out at that end keeps them apart: 2001:db8::0 is still the same
// address in RFC 4291's text.
void keepApartFromColons(std::string& out, std::size_t start, std::string_view text,
                         const FoundAddress& found) {
  const std::size_t end = found.offset + found.length;
  if (end < text.size() && text[end] == ':' && out.size() - start >= 2 &&
      out.compare(out.size() - 2, 2, "::") == 0) {
    out += '0';
  }
  if (found.offset > 0 && text[found.offset - 1] == ':' && out.compare(start, 2, "::") == 0) {
    out.insert(start, 1, '0');
  }
}

}  // namespace

Address anonymized(const Address& address, KeptBits kept) {
  if (address.is4()) {
    return Ipv4{cut(address.v4().bits, kept.ipv4)};
  }
  return anonymizedIpv6(address.v6(), kept);
}

bool reachesGlobally(const Address& address) {
  if (typeOf(address).global) {
    return true;
  }
  if (address.is4()) {
    return false;
  }
  const std::vector<CarriedIpv4> carried = allCarriedIpv4(Prefix{address, 128});
  return std::any_of(carried.begin(), carried.end(), [](const CarriedIpv4& each) {
    return typeOf(Address{each.address}).global ||
           (each.carrier == Carrier::kTeredo && typeOf(Address{each.teredoServer}).global);
  });
}

void appendAnonymized(std::string& out, std::string_view text, const AnonymizeOptions& options) {
  // ADDRESS.PORT is read too: a version string that loses a number is
  // harmless in an anonymized log, and a leaked address is not.
  AddressFinder finder(text, FinderOptions{true});
  std::size_t done = 0;
  while (const std::optional<FoundAddress> found = finder.next()) {
    out += text.substr(done, found->offset - done);
    done = found->offset + found->length;
    const std::string_view written = text.substr(found->offset, found->length);
    const Address address = found->address;
    const Address cutAddress = anonymized(address, options.kept);
    if (cutAddress == address || (options.keepNonGlobal && !reachesGlobally(address))) {
      out += written;
    } else if (cutAddress.is4()) {
      appendDottedQuad(out, cutAddress.v4());
    } else {
      const std::size_t start = out.size();
      if (written.find('.') != std::string_view::npos) {
        appendIpv6WithDottedTail(out, cutAddress.v6());
      } else {
        appendShortIpv6(out, cutAddress.v6());
      }
      keepApartFromColons(out, start, text, *found);
    }
  }
  out += text.substr(done);
}

}  // namespace ipconv
