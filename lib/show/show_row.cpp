/*
 * Spreads fields over cells that follow kShowColumns, finding each one's column by its key. Cells
 * are views: plain ones look into the caller's texts, the two structured ones into strings that
 * the row keeps and rewrites. Both fills first blank every cell, so nothing of the last row
 * remains.
 */
#include "show/show_row.h"

#include <cstddef>
#include <variant>

#include "show/json_string.h"
#include "show/show_json.h"

namespace ipconv {
namespace {

std::size_t columnOf(std::string_view key) {
  for (std::size_t i = 0; i < kShowColumns.size(); ++i) {
    if (kShowColumns[i] == key) {
      return i;
    }
  }
  // One past the last column means none has this key, and fill skips the field.
  return kShowColumns.size();
}

void appendCarriedList(std::string& out, const std::vector<ShowCarried>& all) {
  for (const ShowCarried& carried : all) {
    if (&carried != &all.front()) {
      out += ',';
    }
    out += carried.via;
    out += ':';
    out += carriedIpv4Text(carried.ipv4);
  }
}

}  // namespace

void ShowRow::fill(std::string_view input, const std::vector<ShowField>& fields) {
  cells_.assign(kShowColumns.size(), std::string_view());
  cells_.front() = input;
  for (const ShowField& field : fields) {
    const std::size_t column = field.key.empty() ? kShowColumns.size() : columnOf(field.key);
    if (column == kShowColumns.size()) {
      continue;
    }
    if (const auto* carried = std::get_if<std::vector<ShowCarried>>(&field.parts)) {
      carried_.clear();
      appendCarriedList(carried_, *carried);
      // Viewed only once the list is complete, since appending may move the string's buffer.
      cells_[column] = carried_;
    } else if (std::holds_alternative<std::vector<ShowPathValue>>(field.parts)) {
      dbValues_.clear();
      appendShowJson(dbValues_, field, HighBytes::kEscaped);
      cells_[column] = dbValues_;
    } else {
      cells_[column] = field.text;
    }
  }
}

void ShowRow::fillRefusal(std::string_view input, std::string_view error) {
  cells_.assign(kShowColumns.size(), std::string_view());
  cells_.front() = input;
  // Right only while "error" stays last in kShowColumns.
  cells_.back() = error;
}

}  // namespace ipconv
