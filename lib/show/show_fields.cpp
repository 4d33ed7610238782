#include "show/show_fields.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "address/address.h"
#include "address/address_type.h"
#include "address/carried_ipv4.h"
#include "address/mac.h"
#include "address/messages.h"
#include "address/network.h"
#include "address/reverse_dns.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "sets/subnets.h"
#include "show/geo_fields.h"

namespace ipconv {
namespace {

void addIpv4Fields(std::vector<ShowField>& fields, Ipv4 address) {
  fields.push_back({"IPv4", "address", textOf(appendDottedQuad, address)});
  fields.push_back({"Decimal", "decimal", textOf(appendDecimal, Uint128{address.bits})});
  fields.push_back({"Hex", "hex", textOf(appendIpv4Hex, address)});
  fields.push_back({"Binary", "binary", binaryText(address.bits, 32)});
  fields.push_back({"IPv4-mapped IPv6", "mapped", textOf(appendShortIpv6, mappedIpv6(address))});
  fields.push_back({"6to4 IPv6", "6to4", textOf(appendShortIpv6, sixToFourIpv6(address))});
}

// The label of the carried address names its carrier, and JSON's
// "ipv4_via" too; a Teredo address carries its client's address, and its
// server's and port besides. The type lines of a carried address after
// the first name its carrier too, so that no two lines share a label. In
// the order of Carrier.
struct CarrierWords {
  std::string_view label;
  std::string_view via;
  std::string_view typeLabel;
  std::string_view globalLabel;
};
constexpr CarrierWords kCarrierWords[] = {
    {"Mapped IPv4", "mapped", "Mapped type", "Mapped global"},
    {"6to4 IPv4", "6to4", "6to4 type", "6to4 global"},
    {"NAT64 IPv4", "nat64", "NAT64 type", "NAT64 global"},
    {"Teredo client", "teredo", "Teredo type", "Teredo global"},
    {"ISATAP IPv4", "isatap", "ISATAP type", "ISATAP global"},
    {"Compatible IPv4", "compatible", "Compatible type", "Compatible global"},
};

const CarrierWords& wordsOf(const CarriedIpv4& carried) {
  return kCarrierWords[static_cast<std::size_t>(carried.carrier)];
}

// One address, or a prefix that a prefix carries: 10.0.0.0/8.
Prefix ipv4Of(const CarriedIpv4& carried) { return {carried.address, carried.length}; }

std::string carriedText(const CarriedIpv4& carried) { return carriedIpv4Text(ipv4Of(carried)); }

// JSON's "ipv4" and "ipv4_via" name the first carried address, which is
// the one a reader of a single key wants; "carried" (see
// addWhatItIsFields) holds them all.
void addCarriedFields(std::vector<ShowField>& fields, const std::vector<CarriedIpv4>& all) {
  for (const CarriedIpv4& carried : all) {
    const CarrierWords& words = wordsOf(carried);
    const bool first = &carried == &all.front();
    fields.push_back({words.label, first ? "ipv4" : "", carriedText(carried)});
    if (first) {
      fields.push_back({"", "ipv4_via", std::string(words.via)});
    }
    if (carried.carrier == Carrier::kTeredo) {
      fields.push_back(
          {"Teredo server", "teredo_server", textOf(appendDottedQuad, carried.teredoServer)});
      fields.push_back({"Teredo port", "teredo_port", std::to_string(carried.teredoPort)});
    }
  }
}

// Whether an IPv4 address stands in the interface identifier: then its
// bytes are the address's, and an ff:fe among them (::ffff:254.0.0.1, a
// Teredo client's inverted address) is no MAC's mark. 6to4 carries its
// address in the routing prefix, and its hosts' identifiers are their own.
bool carriedInIdentifier(const std::vector<CarriedIpv4>& carried) {
  return std::any_of(carried.begin(), carried.end(),
                     [](const CarriedIpv4& each) { return each.carrier != Carrier::kSixToFour; });
}

void addIpv6Fields(std::vector<ShowField>& fields, Ipv6 address, std::string_view zone,
                   const std::vector<CarriedIpv4>& carried) {
  std::string shortText = textOf(appendShortIpv6, address);
  fields.push_back({"", "address", shortText});
  fields.push_back({"IPv6", "full", textOf(appendFullIpv6, address)});
  fields.push_back({"Short IPv6", "short", std::move(shortText)});
  if (!zone.empty()) {
    fields.push_back({"Zone", "zone", std::string(zone)});
  }
  fields.push_back({"Decimal", "decimal", textOf(appendDecimal, address.bits)});
  fields.push_back({"Binary", "binary", binaryText(address.bits, 128)});
  if (const std::optional<Mac> mac = macOf(address); mac && !carriedInIdentifier(carried)) {
    std::string text;
    appendMac(text, *mac);
    fields.push_back({"MAC", "mac", std::move(text)});
  }
  addCarriedFields(fields, carried);
}

void addAddressFields(std::vector<ShowField>& fields, const Address& address, std::string_view zone,
                      const std::vector<CarriedIpv4>& carried) {
  fields.push_back({"", "version", address.is4() ? "4" : "6"});
  if (address.is4()) {
    addIpv4Fields(fields, address.v4());
  } else {
    addIpv6Fields(fields, address.v6(), zone, carried);
  }
}

// The labels and keys of a type: the address's own, or its carried
// IPv4 address's.
struct TypeNames {
  std::string_view typeLabel;
  std::string_view typeKey;
  std::string_view rfcKey;
  std::string_view globalLabel;
  std::string_view globalKey;
};
constexpr TypeNames kOwnType = {"Type", "type", "rfc", "Global", "global"};
constexpr TypeNames kCarriedType = {"IPv4 type", "ipv4_type", "ipv4_rfc", "IPv4 global",
                                    "ipv4_global"};

// "Private-Use (RFC 1918)" in the text; the name and the RFC apart in
// JSON, where "Mixed" and IPv4's "Global Unicast" have no RFC. A multicast
// scope stands between the type and "Global", which it decides.
// IPv4's multicast blocks have names of their own that do not say what
// they are, where IPv6's is "Multicast": the text says it first.
void addTypeFields(std::vector<ShowField>& fields, const Prefix& prefix, const AddressType& type,
                   const TypeNames& names, std::optional<std::string_view> scope = std::nullopt) {
  std::string text;
  if (prefix.address.is4() && isMulticast(prefix) && type.name != "Multicast") {
    text = "Multicast, ";
  }
  text += type.name;
  if (!type.rfc.empty()) {
    text.append(" (").append(type.rfc).append(")");
  }
  fields.push_back({names.typeLabel, "", std::move(text)});
  if (!names.typeKey.empty()) {
    fields.push_back({"", names.typeKey, std::string(type.name)});
  }
  if (!names.rfcKey.empty() && !type.rfc.empty()) {
    fields.push_back({"", names.rfcKey, std::string(type.rfc)});
  }
  if (scope) {
    fields.push_back({"Scope", "scope", std::string(*scope)});
  }
  fields.push_back({names.globalLabel, names.globalKey, type.global ? "yes" : "no"});
}

// The "carried" member: every carried address with its carrier and type,
// in the order of the text lines.
std::vector<ShowCarried> carriedParts(const std::vector<CarriedIpv4>& all) {
  std::vector<ShowCarried> parts;
  parts.reserve(all.size());
  for (const CarriedIpv4& carried : all) {
    parts.push_back({wordsOf(carried).via, ipv4Of(carried), typeOf(ipv4Of(carried))});
  }
  return parts;
}

// What the address or prefix is: its reverse name (or zones), its type in
// the registries, and for an IPv6 address or prefix that carries IPv4
// ones, the type of each, since a guard must judge them all.
void addWhatItIsFields(std::vector<ShowField>& fields, const Prefix& prefix,
                       const std::vector<CarriedIpv4>& carried) {
  fields.push_back({"PTR", "ptr", textOf(appendPtrZones, prefix)});
  addTypeFields(fields, prefix, typeOf(prefix), kOwnType, multicastScope(prefix));
  for (const CarriedIpv4& each : carried) {
    const AddressType type = typeOf(ipv4Of(each));
    if (&each == &carried.front()) {
      addTypeFields(fields, ipv4Of(each), type, kCarriedType);
    } else {
      const CarrierWords& words = wordsOf(each);
      addTypeFields(fields, ipv4Of(each), type, {words.typeLabel, "", "", words.globalLabel, ""});
    }
  }
  if (!carried.empty()) {
    fields.push_back({"", "carried", {}, false, carriedParts(carried)});
  }
}

std::string dottedQuadOf(Uint128 bits) {
  return textOf(appendDottedQuad, Ipv4{static_cast<std::uint32_t>(bits)});
}

// The prefixes of the same length on either side, and the one a bit
// shorter that holds it: where a plan of the network goes next. None
// beyond the ends of the space, and no parent of a /0.
void addNeighbourFields(std::vector<ShowField>& fields, const Prefix& prefix) {
  if (const std::optional<Prefix> previous = previousPrefix(prefix)) {
    fields.push_back({"Previous", "previous", textOf(appendPrefix, *previous)});
  }
  if (const std::optional<Prefix> next = nextPrefix(prefix)) {
    fields.push_back({"Next", "next", textOf(appendPrefix, *next)});
  }
  if (const std::optional<Prefix> parent = parentPrefix(prefix)) {
    fields.push_back({"Parent", "parent", textOf(appendPrefix, *parent)});
  }
}

// Netmask, wildcard, broadcast and the host range are IPv4's; an IPv6
// prefix has no broadcast address, and every one of its addresses is a
// host. A /31 and a /32 have no broadcast address either (RFC 3021).
void addNetworkFields(std::vector<ShowField>& fields, const Prefix& prefix) {
  const Range all = rangeOf(prefix);
  const bool is4 = prefix.address.is4();
  fields.push_back({"Network", "network", textOf(appendPrefix, Prefix{all.first, prefix.length})});
  fields.push_back({"", "prefix_length", std::to_string(prefix.length)});
  if (is4) {
    fields.push_back({"Netmask", "netmask", dottedQuadOf(netmask(32, prefix.length))});
    fields.push_back({"Wildcard", "wildcard", dottedQuadOf(hostMask(32, prefix.length))});
    if (prefix.length <= 30) {
      fields.push_back({"Broadcast", "broadcast", textOf(appendAddress, all.last)});
    }
  }
  fields.push_back({"First", "first", textOf(appendAddress, all.first)});
  fields.push_back({"Last", "last", textOf(appendAddress, all.last)});
  const Range hosts = hostRange(prefix);
  if (is4) {
    fields.push_back({"HostMin", "host_min", textOf(appendAddress, hosts.first)});
    fields.push_back({"HostMax", "host_max", textOf(appendAddress, hosts.last)});
  }
  fields.push_back({"Addresses", "addresses", textOf(appendRangeSize, all)});
  fields.push_back({"Hosts", "hosts", textOf(appendRangeSize, hosts)});
  addNeighbourFields(fields, prefix);
}

// Whether `text` ends as a reverse DNS name does ("in-addr.arpa",
// "ip6.arpa", with or without the final dot, in either case): no address
// or prefix does.
bool endsAsReverseName(std::string_view text) {
  if (!text.empty() && text.back() == '.') {
    text.remove_suffix(1);
  }
  constexpr std::string_view kArpa = ".arpa";
  if (text.size() < kArpa.size()) {
    return false;
  }
  const std::string_view end = text.substr(text.size() - kArpa.size());
  for (std::size_t i = 0; i < kArpa.size(); ++i) {
    if ((end[i] | 0x20) != kArpa[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<ZonedPrefix> readShowInput(std::string_view input) {
  if (endsAsReverseName(input)) {
    const Result<Address> address = readPtrName(input);
    if (!address) {
      return address.refusal();
    }
    return ZonedPrefix{Prefix{address.value(), address.value().width()}, false, {}};
  }
  const std::size_t slash = input.find('/');
  // A netmask after the slash: only an IPv4 address has one, and no
  // length holds a dot.
  if (slash != std::string_view::npos && input.find('.', slash) != std::string_view::npos &&
      input.find(':') == std::string_view::npos) {
    const Result<Ipv4> address = readIpv4(input.substr(0, slash));
    if (!address) {
      return address.refusal();
    }
    const Result<int> length = readNetmask(input.substr(slash + 1));
    if (!length) {
      const Refusal& refusal = length.refusal();
      return Refusal{refusal.message, refusal.position == 0 ? 0 : refusal.position + slash + 1};
    }
    return ZonedPrefix{Prefix{address.value(), length.value()}, true, {}};
  }
  if (const std::size_t dash = input.find('-');
      slash == std::string_view::npos && dash != std::string_view::npos && dash > 0) {
    const Result<Range> range = readRange(input);
    if (!range) {
      return range.refusal();
    }
    const Prefix first = firstPrefixOf(range.value());
    if (rangeOf(first).last != range.value().last) {
      return Refusal{message::kRangeNotPrefix};
    }
    return ZonedPrefix{first, true, {}};
  }
  return readZonedPrefix(input);
}

bool isDecimalIpv4(std::string_view input) {
  if (input.empty() || input.size() > 10 ||
      input.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  return readNumber(input, 32).ok();
}

Result<std::vector<ShowField>> showFields(std::string_view input, const ShowGeo* geo,
                                          std::vector<ShowGeoFault>* geoFaults) {
  const Result<ZonedPrefix> read = readShowInput(input);
  if (!read) {
    return read.refusal();
  }
  const ZonedPrefix& zoned = read.value();
  const Address& address = zoned.prefix.address;
  // Found once from the whole network, not the address as written: its
  // forms name them, and their types come with the address's.
  const std::vector<CarriedIpv4> carried = allCarriedIpv4(zoned.prefix);
  std::vector<ShowField> fields;
  addAddressFields(fields, address, zoned.zone, carried);
  if (zoned.hasLength) {
    addNetworkFields(fields, zoned.prefix);
  }
  addWhatItIsFields(fields, zoned.prefix, carried);
  if (geo != nullptr && geoFaults != nullptr) {
    addGeoFields(fields, *geo, zoned.prefix, zoned.hasLength, *geoFaults);
  }
  return fields;
}

}  // namespace ipconv
