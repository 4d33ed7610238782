// What a set command (aggregate, exclude, common, diff, complement,
// overlaps, count) takes after its name: --ranges, --within and its lists.
#ifndef IPCONV_CONSOLE_SET_OPTIONS_H
#define IPCONV_CONSOLE_SET_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "address/address.h"
#include "options.h"

namespace ipconv {

struct SetOptions {
  bool ranges = false;             // --ranges
  std::optional<Range> within;     // --within VALUE
  std::vector<std::string> lists;  // the LIST arguments
};

// The options and lists of a set command. Standard input may be named by
// one list only. With no list, standard input is the one list when
// `inputWhenNone`. Returns the usage error's problem, or empty.
std::string readSetOptions(const CommandWords& words, bool inputWhenNone, SetOptions& options);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_SET_OPTIONS_H
