/*
 * Gives runMenu in-memory streams, so a dialogue needs no child process; peakKiB keeps its default
 * of 0 here.
 */
#include <sstream>
#include <string>

#include "menu.h"
#include "support/program_run.h"

namespace ipconv::test {

ProgramRun runMenuInProcess(std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  ProgramRun run;
  run.status = runMenu(in, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace ipconv::test
