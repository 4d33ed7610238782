#include "convert/address_forms.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "convert_detail.h"

namespace ipconv {
namespace {

void appendGroup(std::string& out, std::uint16_t group) {
  static constexpr char kDigits[] = "0123456789abcdef";
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (static_cast<unsigned>(group) >> static_cast<unsigned>(shift)) & 0xFU;
    started = started || digit != 0 || shift == 0;
    if (started) {
      out += kDigits[digit];
    }
  }
}

bool isMapped(const Ipv6Groups& groups) {
  for (std::size_t i = 0; i < 5; ++i) {
    if (groups[i] != 0) {
      return false;
    }
  }
  return groups[5] == 0xFFFF;
}

// Every form is written from the one reading of the address, by the same
// writers that the conversions of the menu entries use.
std::vector<AddressForm> ipv4Forms(std::string_view text, std::uint32_t value) {
  std::vector<AddressForm> forms;
  forms.push_back({"IPv4", std::string(text)});
  forms.push_back({"IPv4-mapped IPv6", detail::mappedText(value)});
  forms.push_back({"6to4 IPv6", detail::sixToFourText(value)});
  forms.push_back({"Decimal", std::to_string(value)});
  forms.push_back({"Binary", detail::ipv4BinaryText(value)});
  return forms;
}

std::vector<AddressForm> ipv6Forms(std::string_view text, const Ipv6Groups& groups) {
  std::vector<AddressForm> forms;
  forms.push_back({"IPv6", fullIpv6Text(groups)});
  forms.push_back({"Short IPv6", shortIpv6Text(groups)});
  forms.push_back({"Decimal", decimalText(detail::valueOfGroups(groups))});
  forms.push_back({"Binary", detail::ipv6BinaryText(groups)});
  // The mapped and 6to4 forms are narrower than IPv6 and read by their own
  // patterns, so that show agrees with entries 2 and 4.
  if (auto mapped = ipv6ToIpv4(text)) {
    forms.push_back({"Mapped IPv4", std::move(mapped).value()});
  }
  if (auto sixToFour = ipv6ToIpv4From6to4(text)) {
    forms.push_back({"6to4 IPv4", std::move(sixToFour).value()});
  }
  return forms;
}

}  // namespace

std::string shortIpv6Text(const Ipv6Groups& groups) {
  // The longest run of zero groups; a single zero group stays as it is.
  std::size_t bestStart = groups.size();
  std::size_t bestLength = 1;
  for (std::size_t i = 0; i < groups.size();) {
    std::size_t end = i;
    while (end < groups.size() && groups[end] == 0) {
      ++end;
    }
    if (end - i > bestLength) {
      bestStart = i;
      bestLength = end - i;
    }
    i = end == i ? i + 1 : end;
  }
  const std::size_t groupCount = isMapped(groups) ? 6 : groups.size();
  std::string out;
  for (std::size_t i = 0; i < groupCount; ++i) {
    if (i == bestStart) {
      out += "::";
      i += bestLength - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') {
      out += ':';
    }
    appendGroup(out, groups[i]);
  }
  if (groupCount == 6) {
    if (out.back() != ':') {
      out += ':';
    }
    out += decimalToIpv4((std::uint32_t{groups[6]} << 16U) | groups[7]);
  }
  return out;
}

Result<std::vector<AddressForm>> addressForms(std::string_view text) {
  if (const detail::DottedQuad quad = detail::readDottedQuad(text); quad.fits) {
    return ipv4Forms(text, quad.value);
  }
  const auto groups = readIpv6Groups(text);
  if (groups) {
    return ipv6Forms(text, groups.value());
  }
  if (text.find(':') == std::string_view::npos) {
    return Refusal{message::kInvalidIpv4};
  }
  return groups.refusal();
}

}  // namespace ipconv
