// Any bytes as the whole of standard input to the menu, run in-process.
// The session must end by itself with status 0, let no exception out,
// write nothing to its error stream, print nothing but the dialogue's own
// lines (tests/support/dialogue_check.h), and print exactly what the model
// of its input reading expects (tests/support/dialogue_model.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/dialogue_check.h"
#include "support/dialogue_model.h"
#include "support/program_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ipconv::test::ProgramRun run = ipconv::test::runMenuInProcess(input);
  if (run.status != 0 || !run.err.empty()) {
    std::fprintf(stderr, "the menu returned %d, saying \"%s\"\n", run.status, run.err.c_str());
    std::abort();
  }
  // Every pass but the last consumes at least one byte of input.
  const std::string problem = ipconv::test::checkDialogue(run.out, size + 1);
  if (!problem.empty()) {
    std::fprintf(stderr, "not a dialogue: %s\n", problem.c_str());
    std::abort();
  }
  // And it must be exactly what a plain walk over the input bytes expects.
  if (run.out != ipconv::test::expectedDialogue(input)) {
    std::fprintf(stderr, "the menu and the model of its input reading disagree\n");
    std::abort();
  }
  return 0;
}
