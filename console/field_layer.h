// What every conversion, show and anonymize share on the command line:
// where each value stands in its line (the whole line, or field N), what
// becomes of the rest of the line, and what a refused value is written
// as. Tables from other programs, and engines that pipe rows through
// ipconv, need exactly one row out per row in, in order.
#ifndef IPCONV_CONSOLE_FIELD_LAYER_H
#define IPCONV_CONSOLE_FIELD_LAYER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "options.h"
#include "session.h"

namespace ipconv {

struct LineOptions {
  std::size_t field = 0;  // 1-based; 0 for the whole line
  char delimiter = '\t';
  bool append = false;               // keep the field, add the result as a last field
  std::optional<std::string> nulls;  // --null TEXT
  bool quiet = false;
  unsigned jobs = 1;  // -j N

  // Whether anything but the plain value-per-line filter is asked for.
  [[nodiscard]] bool layered() const { return field > 0 || append || nulls.has_value(); }
};

// The options of the table's rows for them (option_tables.cpp): -f/--field
// N, -d/--delimiter C, -a/--append, --null TEXT, -q/--quiet.
LineOptions lineOptionsOf(const CommandWords& words);

// Runs `command` over `values` (see Session::feed) with the options:
// through the field layer when they ask for one.
int runWithLineOptions(ValueCommand& command, const LineOptions& options,
                       const std::vector<std::string>& values, const CommandLineStreams& streams);
// The same over the lines of FILEs (see Session::feedFiles).
int runFilesWithLineOptions(ValueCommand& command, const LineOptions& options,
                            const std::vector<std::string>& files,
                            const CommandLineStreams& streams);

// -j/--jobs N as the table checked it, or by default the threads that
// this process may run on.
unsigned jobsOf(const CommandWords& words);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_FIELD_LAYER_H
