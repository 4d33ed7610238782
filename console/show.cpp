#include "show.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "convert/address.h"
#include "convert/address_type.h"
#include "convert/carried_ipv4.h"
#include "convert/network.h"
#include "convert/reverse_dns.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"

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
// server's and port besides. In the order of Carrier.
struct CarrierWords {
  std::string_view label;
  std::string_view via;
};
constexpr CarrierWords kCarrierWords[] = {
    {"Mapped IPv4", "mapped"},   {"6to4 IPv4", "6to4"},     {"NAT64 IPv4", "nat64"},
    {"Teredo client", "teredo"}, {"ISATAP IPv4", "isatap"}, {"Compatible IPv4", "compatible"},
};

void addCarriedFields(std::vector<ShowField>& fields, const CarriedIpv4& carried) {
  const CarrierWords& words = kCarrierWords[static_cast<std::size_t>(carried.carrier)];
  fields.push_back({words.label, "ipv4", textOf(appendDottedQuad, carried.address)});
  fields.push_back({"", "ipv4_via", std::string(words.via)});
  if (carried.carrier == Carrier::kTeredo) {
    fields.push_back(
        {"Teredo server", "teredo_server", textOf(appendDottedQuad, carried.teredoServer)});
    fields.push_back({"Teredo port", "teredo_port", std::to_string(carried.teredoPort)});
  }
}

void addIpv6Fields(std::vector<ShowField>& fields, Ipv6 address, std::string_view zone,
                   const std::optional<CarriedIpv4>& carried) {
  std::string shortText = textOf(appendShortIpv6, address);
  fields.push_back({"", "address", shortText});
  fields.push_back({"IPv6", "full", textOf(appendFullIpv6, address)});
  fields.push_back({"Short IPv6", "short", std::move(shortText)});
  if (!zone.empty()) {
    fields.push_back({"Zone", "zone", std::string(zone)});
  }
  fields.push_back({"Decimal", "decimal", textOf(appendDecimal, address.bits)});
  fields.push_back({"Binary", "binary", binaryText(address.bits, 128)});
  if (carried) {
    addCarriedFields(fields, *carried);
  }
}

void addAddressFields(std::vector<ShowField>& fields, const Address& address, std::string_view zone,
                      const std::optional<CarriedIpv4>& carried) {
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
// JSON, where "Global Unicast" and "Mixed" have no RFC.
void addTypeFields(std::vector<ShowField>& fields, const AddressType& type,
                   const TypeNames& names) {
  std::string text(type.name);
  if (!type.rfc.empty()) {
    text.append(" (").append(type.rfc).append(")");
  }
  fields.push_back({names.typeLabel, "", std::move(text)});
  fields.push_back({"", names.typeKey, std::string(type.name)});
  if (!type.rfc.empty()) {
    fields.push_back({"", names.rfcKey, std::string(type.rfc)});
  }
  fields.push_back({names.globalLabel, names.globalKey, type.global ? "yes" : "no"});
}

// What the address or prefix is: its reverse name (or zones), its type in
// the registries, and for an IPv6 address that carries an IPv4 one, the
// type of that too, since a guard must judge both.
void addWhatItIsFields(std::vector<ShowField>& fields, const Prefix& prefix,
                       const std::optional<CarriedIpv4>& carried) {
  fields.push_back({"PTR", "ptr", textOf(appendPtrZones, prefix)});
  addTypeFields(fields, typeOf(prefix), kOwnType);
  if (carried) {
    addTypeFields(fields, typeOf(Address(carried->address)), kCarriedType);
  }
}

std::string dottedQuadOf(Uint128 bits) {
  return textOf(appendDottedQuad, Ipv4{static_cast<std::uint32_t>(bits)});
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
}

}  // namespace

Result<std::vector<ShowField>> showFields(std::string_view input) {
  const Result<ZonedPrefix> read = readZonedPrefix(input);
  if (!read) {
    return read.refusal();
  }
  const ZonedPrefix& zoned = read.value();
  const Address& address = zoned.prefix.address;
  // Found once: its forms name it, and its type comes with the address's.
  const std::optional<CarriedIpv4> carried =
      address.is4() ? std::nullopt : carriedIpv4(address.v6());
  std::vector<ShowField> fields;
  addAddressFields(fields, address, zoned.zone, carried);
  if (zoned.hasLength) {
    addNetworkFields(fields, zoned.prefix);
  }
  addWhatItIsFields(fields, zoned.prefix, carried);
  return fields;
}

}  // namespace ipconv
