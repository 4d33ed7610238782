#include "show_format.h"

#include "diagnostics.h"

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

namespace {

// "6to4:192.168.1.1,isatap:10.1.2.3" from the "carried" member's JSON,
// which show writes itself: only "via" and "ipv4" are taken, and neither
// holds a quote or a backslash.
std::string carriedList(std::string_view json) {
  std::string list;
  const auto valueAfter = [&json](std::string_view key, std::size_t from) {
    const std::size_t begin = json.find(key, from);
    if (begin == std::string_view::npos) {
      return std::string_view();
    }
    const std::size_t start = begin + key.size();
    return json.substr(start, json.find('"', start) - start);
  };
  for (std::size_t at = json.find(R"({"via":")"); at != std::string_view::npos;
       at = json.find(R"({"via":")", at + 1)) {
    if (!list.empty()) {
      list += ',';
    }
    list += valueAfter(R"("via":")", at);
    list += ':';
    list += valueAfter(R"("ipv4":")", at);
  }
  return list;
}

}  // namespace

void appendTsvCell(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

namespace {

// Every column escaped: the input's, and a zone index's, which is written
// as given and may hold a backslash.
void appendRow(std::string& out, const std::vector<std::string_view>& row, std::string_view input) {
  appendTsvCell(out, input);
  for (std::size_t i = 1; i < row.size(); ++i) {
    out += '\t';
    appendTsvCell(out, row[i]);
  }
  out += '\n';
}

std::size_t columnOf(std::string_view key) {
  for (std::size_t i = 0; i < kShowColumns.size(); ++i) {
    if (kShowColumns[i] == key) {
      return i;
    }
  }
  return kShowColumns.size();
}

// The value of each column for one address, empty where none applies;
// `carried` holds the text of the carried column.
void fillRow(std::vector<std::string_view>& row, const std::vector<ShowField>& fields,
             std::string& carried) {
  row.assign(kShowColumns.size(), std::string_view());
  for (const ShowField& field : fields) {
    const std::size_t column = columnOf(field.key);
    if (field.key.empty() || column == kShowColumns.size()) {
      continue;
    }
    if (field.key == "carried") {
      carried = carriedList(field.text);
      row[column] = carried;
    } else {
      row[column] = field.text;
    }
  }
}

}  // namespace

const std::vector<std::string_view> kShowColumns = {
    "input", "version", "address", "full", "short", "zone", "decimal", "hex", "binary", "mac",
    "mapped", "6to4", "ipv4", "ipv4_via", "teredo_server", "teredo_port", "network",
    "prefix_length", "netmask", "wildcard", "broadcast", "first", "last", "host_min", "host_max",
    "addresses", "hosts", "previous", "next", "parent", "ptr", "type", "rfc", "scope", "global",
    "ipv4_type", "ipv4_rfc", "ipv4_global", "carried",
    // What MaxMind DB files hold for the address (show --db).
    "db_address", "db_via", "country", "country_name", "continent", "region", "city", "asn",
    "as_org", "db_network", "db_values", "error"};

std::unique_ptr<ShowFormat> ShowFormat::make(Style style, bool header) {
  switch (style) {
    case Style::kJson:
      return std::make_unique<ShowJson>();
    case Style::kTsv:
      return std::make_unique<ShowTsv>(header);
    case Style::kEnv:
      return std::make_unique<ShowEnv>();
    case Style::kText:
      break;
  }
  return std::make_unique<ShowText>();
}

void ShowTsv::appendStart(std::string& out) {
  if (!header_) {
    return;
  }
  for (const std::string_view column : kShowColumns) {
    out += column;
    out += column == kShowColumns.back() ? '\n' : '\t';
  }
}

void ShowTsv::appendFields(std::string& out, std::string_view input,
                           const std::vector<ShowField>& fields) {
  std::string carried;
  fillRow(row_, fields, carried);
  appendRow(out, row_, input);
}

void ShowTsv::appendRefusal(std::string& out, std::string_view input, std::string_view reason) {
  row_.assign(kShowColumns.size(), std::string_view());
  row_.back() = reason;
  appendRow(out, row_, input);
}

// The text as given, not escaped: it is the reader's mark of a null
// (Hive's and ClickHouse's \N), which an escape would turn into text.
void ShowTsv::appendNull(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < kShowColumns.size(); ++i) {
    if (i > 0) {
      out += '\t';
    }
    out += text;
  }
}

void ShowTsv::appendTooLong(std::string& out) { appendRefusal(out, "", kLineTooLong); }

void ShowEnv::appendFields(std::string& out, std::string_view input,
                           const std::vector<ShowField>& fields) {
  std::vector<std::string_view> row;
  std::string carried;
  fillRow(row, fields, carried);
  row.front() = input;
  for (std::size_t i = 0; i + 1 < kShowColumns.size(); ++i) {
    out += "IPCONV_";
    for (const char c : kShowColumns[i]) {
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    out += "='";
    for (const char c : row[i]) {
      if (c == '\'') {
        out += "'\\''";
      } else {
        out += c;
      }
    }
    out += "'\n";
  }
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
    // A database's lookup path may be longer than any label of ours.
    out.append(field.label.size() + 1 < kColumn ? kColumn - 1 - field.label.size() : 1, ' ');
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
      out += ',';
      appendJsonString(out, field.key);
      out += ':';
      appendJsonString(out, field.text, field.utf8 ? HighBytes::kAsUtf8 : HighBytes::kEscaped);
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
  out += "{\"input\":null";
  appendMember(out, "error", kLineTooLong);
  out += "}\n";
}

}  // namespace ipconv
