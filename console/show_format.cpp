#include "show_format.h"

namespace ipconv {
namespace {

// The longest label and its colon, and two blanks.
constexpr std::size_t kColumn = sizeof "IPv4-mapped IPv6:  " - 1;

void appendMember(std::string& out, std::string_view key, std::string_view value) {
  out += ',';
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, value);
}

}  // namespace

std::unique_ptr<ShowFormat> ShowFormat::make(bool json) {
  if (json) {
    return std::make_unique<ShowJson>();
  }
  return std::make_unique<ShowText>();
}

void ShowText::appendFields(std::string& out, std::string_view /*input*/,
                            const std::vector<ShowField>& fields) {
  if (blocks_++ > 0) {
    out += '\n';
  }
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

void ShowJson::appendFields(std::string& out, std::string_view input,
                            const std::vector<ShowField>& fields) {
  out += "{\"input\":";
  appendJsonString(out, input);
  for (const ShowField& field : fields) {
    if (field.raw) {
      out += ',';
      appendJsonString(out, field.key);
      out += ':';
      out += field.text;
    } else if (!field.key.empty()) {
      appendMember(out, field.key, field.text);
    }
  }
  out += "}\n";
}

void ShowJson::appendRefusal(std::string& out, std::string_view input, std::string_view reason) {
  out += "{\"input\":";
  appendJsonString(out, input);
  appendMember(out, "error", reason);
  out += "}\n";
}

void ShowJson::appendTooLong(std::string& out) {
  out += "{\"input\":null,\"error\":\"line too long (over 65536 bytes)\"}\n";
}

}  // namespace ipconv
