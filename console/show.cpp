#include "show.h"

#include <cstddef>
#include <string>
#include <utility>

#include "convert/address.h"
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
  const Ipv6 mapped{(Uint128{0xFFFFU} << 32U) | address.bits};
  fields.push_back({"IPv4-mapped IPv6", "mapped", textOf(appendShortIpv6, mapped)});
  const Ipv6 sixToFour{(Uint128{0x2002U} << 112U) | (Uint128{address.bits} << 80U)};
  fields.push_back({"6to4 IPv6", "6to4", textOf(appendShortIpv6, sixToFour)});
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
  const Result<Address> address = readAddress(input);
  if (!address) {
    return address.refusal();
  }
  std::vector<ShowField> fields;
  const Address& value = address.value();
  fields.push_back({"", "version", value.is4() ? "4" : "6"});
  if (value.is4()) {
    addIpv4Fields(fields, value.v4());
  } else {
    addIpv6Fields(fields, value.v6());
  }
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
