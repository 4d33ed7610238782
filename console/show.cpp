#include "show.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "convert/address.h"
#include "convert/network.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"

namespace ipconv {
namespace {

// The longest label and its colon, and two blanks.
constexpr std::size_t kColumn = sizeof "IPv4-mapped IPv6:  " - 1;

void addIpv4Fields(std::vector<ShowField>& fields, Ipv4 address) {
  fields.push_back({"IPv4", "address", textOf(appendDottedQuad, address)});
  fields.push_back({"Decimal", "decimal", textOf(appendDecimal, Uint128{address.bits})});
  fields.push_back({"Binary", "binary", binaryText(address.bits, 32)});
  fields.push_back({"IPv4-mapped IPv6", "mapped", textOf(appendShortIpv6, mappedIpv6(address))});
  fields.push_back({"6to4 IPv6", "6to4", textOf(appendShortIpv6, sixToFourIpv6(address))});
}

void addIpv6Fields(std::vector<ShowField>& fields, Ipv6 address) {
  std::string shortText = textOf(appendShortIpv6, address);
  fields.push_back({"", "address", shortText});
  fields.push_back({"IPv6", "full", textOf(appendFullIpv6, address)});
  fields.push_back({"Short IPv6", "short", std::move(shortText)});
  fields.push_back({"Decimal", "decimal", textOf(appendDecimal, address.bits)});
  fields.push_back({"Binary", "binary", binaryText(address.bits, 128)});
  if (const auto carried = mappedIpv4(address)) {
    fields.push_back({"Mapped IPv4", "ipv4", textOf(appendDottedQuad, *carried)});
    fields.push_back({"", "ipv4_via", "mapped"});
  } else if (const auto carried6to4 = sixToFourIpv4(address)) {
    fields.push_back({"6to4 IPv4", "ipv4", textOf(appendDottedQuad, *carried6to4)});
    fields.push_back({"", "ipv4_via", "6to4"});
  }
}

void addAddressFields(std::vector<ShowField>& fields, const Address& address) {
  fields.push_back({"", "version", address.is4() ? "4" : "6"});
  if (address.is4()) {
    addIpv4Fields(fields, address.v4());
  } else {
    addIpv6Fields(fields, address.v6());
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

// A JSON string: quotes, backslashes and every byte outside printable
// ASCII escaped, so that any input line makes valid JSON.
void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\u00";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    }
  }
  out += '"';
}

void appendMember(std::string& out, std::string_view key, std::string_view value) {
  out += ',';
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, value);
}

}  // namespace

Result<std::vector<ShowField>> showFields(std::string_view input) {
  std::vector<ShowField> fields;
  if (input.find('/') == std::string_view::npos) {
    const Result<Address> address = readAddress(input);
    if (!address) {
      return address.refusal();
    }
    addAddressFields(fields, address.value());
    return fields;
  }
  const Result<Prefix> prefix = readPrefix(input);
  if (!prefix) {
    return prefix.refusal();
  }
  addAddressFields(fields, prefix.value().address);
  addNetworkFields(fields, prefix.value());
  return fields;
}

void appendShowLines(std::string& out, const std::vector<ShowField>& fields) {
  for (const ShowField& field : fields) {
    if (field.label.empty()) {
      continue;
    }
    out += field.label;
    out += ':';
    out.append(kColumn - 1 - field.label.size(), ' ');
    out += field.text;
    out += '\n';
  }
}

void appendShowJson(std::string& out, std::string_view input,
                    const std::vector<ShowField>& fields) {
  out += "{\"input\":";
  appendJsonString(out, input);
  for (const ShowField& field : fields) {
    if (!field.key.empty()) {
      appendMember(out, field.key, field.text);
    }
  }
  out += "}\n";
}

void appendShowJsonError(std::string& out, std::string_view input, std::string_view error) {
  out += "{\"input\":";
  appendJsonString(out, input);
  appendMember(out, "error", error);
  out += "}\n";
}

}  // namespace ipconv
