#include "show/show_json.h"

#include <string_view>
#include <variant>
#include <vector>

namespace ipconv {
namespace {

// ,"key":"value", or the first member without its comma.
void appendMember(std::string& out, std::string_view key, std::string_view value) {
  if (out.back() != '{') {
    out += ',';
  }
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, value);
}

void appendCarried(std::string& out, const std::vector<ShowCarried>& all) {
  out += '[';
  for (const ShowCarried& carried : all) {
    out += &carried == &all.front() ? "{" : ",{";
    appendMember(out, "via", carried.via);
    appendMember(out, "ipv4", carriedIpv4Text(carried.ipv4));
    appendMember(out, "type", carried.type.name);
    if (!carried.type.rfc.empty()) {
      appendMember(out, "rfc", carried.type.rfc);
    }
    appendMember(out, "global", carried.type.global ? "yes" : "no");
    out += '}';
  }
  out += ']';
}

// The paths are typed by a person, and written as `high` says; the values
// are a database's, which the geo layer cleans to UTF-8.
void appendPathValues(std::string& out, const std::vector<ShowPathValue>& all, HighBytes high) {
  out += '{';
  for (const ShowPathValue& value : all) {
    if (&value != &all.front()) {
      out += ',';
    }
    appendJsonString(out, value.path, high);
    out += ':';
    if (value.json) {
      out += value.text;
    } else {
      appendJsonString(out, value.text, HighBytes::kAsUtf8);
    }
  }
  out += '}';
}

}  // namespace

void appendShowJson(std::string& out, const ShowField& field, HighBytes high) {
  if (const auto* carried = std::get_if<std::vector<ShowCarried>>(&field.parts)) {
    appendCarried(out, *carried);
  } else if (const auto* values = std::get_if<std::vector<ShowPathValue>>(&field.parts)) {
    appendPathValues(out, *values, high);
  } else {
    appendJsonString(out, field.text, field.utf8 ? HighBytes::kAsUtf8 : high);
  }
}

}  // namespace ipconv
