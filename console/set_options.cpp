#include "set_options.h"

#include "address/standard_reading.h"
#include "list_reading.h"
#include "text/value_blanks.h"

namespace ipconv {

std::string readSetOptions(const CommandWords& words, bool inputWhenNone, SetOptions& options) {
  options.ranges = words.has("--ranges");
  if (const auto within = words.value("--within")) {
    // Its check read it already.
    options.within = readAddressRange(trimmed(*within)).value();
  }
  options.lists = words.operands;
  if (options.lists.empty() && inputWhenNone) {
    options.lists.emplace_back("@-");
  }
  std::size_t inputs = 0;
  for (const std::string& list : options.lists) {
    if (list == "@") {
      return "missing FILE after '@'";
    }
    inputs += isListFile(list) && listFileName(list) == "-" ? 1U : 0U;
  }
  // A second reading of standard input would find it empty, and take an
  // empty list for the one meant.
  if (inputs > 1) {
    return "standard input (- or @-) given as more than one list";
  }
  return {};
}

}  // namespace ipconv
