// show's fields as one row of a table (--format tsv) or one set of shell
// assignments (--format env): what each cell holds, for a face that only
// writes them.
#ifndef IPCONV_SHOW_SHOW_ROW_H
#define IPCONV_SHOW_SHOW_ROW_H

#include <string>
#include <string_view>
#include <vector>

#include "show/show_field.h"

namespace ipconv {

// A cell for every column of kShowColumns, in its order, empty where the
// key does not apply. "carried" lists each carried IPv4 address after its
// carrier's name, "6to4:192.168.1.1,isatap:10.1.2.3"; "db_values" is the
// JSON object that JSON gives. Kept from row to row, so that a run of a
// million rows allocates once.
class ShowRow {
 public:
  // One address's: the input as it was read, then its fields. The cells
  // point into both, which must outlive the next fill.
  void fill(std::string_view input, const std::vector<ShowField>& fields);
  // A refusal's: its input and its error alone. A line too long to be
  // read has an empty input.
  void fillRefusal(std::string_view input, std::string_view error);

  [[nodiscard]] const std::vector<std::string_view>& cells() const { return cells_; }

 private:
  std::vector<std::string_view> cells_;
  std::string carried_;
  std::string dbValues_;
};

}  // namespace ipconv

#endif  // IPCONV_SHOW_SHOW_ROW_H
