#include "show_format.h"

#include "diagnostics.h"
#include "show/show_json.h"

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

// Every cell escaped: the input's, and a zone index's, which is written
// as given and may hold a backslash.
void appendRow(std::string& out, const ShowRow& row) {
  const std::vector<std::string_view>& cells = row.cells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) {
      out += '\t';
    }
    appendTsvCell(out, cells[i]);
  }
  out += '\n';
}

}  // namespace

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
  row_.fill(input, fields);
  appendRow(out, row_);
}

void ShowTsv::appendRefusal(std::string& out, std::string_view input, std::string_view reason) {
  row_.fillRefusal(input, reason);
  appendRow(out, row_);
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
  row_.fill(input, fields);
  const std::vector<std::string_view>& cells = row_.cells();
  // A refusal gives no lines, and so no "error".
  for (std::size_t i = 0; i + 1 < kShowColumns.size(); ++i) {
    out += "IPCONV_";
    for (const char c : kShowColumns[i]) {
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    out += '=';
    appendShellQuoted(out, cells[i]);
    out += '\n';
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
    if (!field.key.empty()) {
      out += ',';
      appendJsonString(out, field.key);
      out += ':';
      appendShowJson(out, field, HighBytes::kEscaped);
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
