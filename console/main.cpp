#include <exception>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#define IPCONV_ISATTY _isatty
#define IPCONV_FILENO _fileno
#else
#include <unistd.h>
#define IPCONV_ISATTY isatty
#define IPCONV_FILENO fileno
#endif

#include "command_line.h"
#include "menu.h"
#include "streams/descriptor_input.h"
#include "streams/descriptor_output.h"

int main(int argc, char* argv[]) {
#ifdef _WIN32
  // Piped or redirected input is read byte for byte, as on every other
  // system: in text mode the C runtime would end the input at the first
  // 0x1A byte and lose the rest of the dialogue. A console keeps text mode,
  // where Ctrl-Z still ends the input as Windows users expect.
  if (_isatty(_fileno(stdin)) == 0) {
    _setmode(_fileno(stdin), _O_BINARY);
  }
#endif
  // The standard streams keep buffers of their own instead of going
  // through C stdio a character at a time.
  std::ios_base::sync_with_stdio(false);
  try {
    if (argc <= 1) {
      // The menu flushes every line and prompt (std::endl, and its input
      // is tied to its output, so a read first flushes what is pending);
      // its output goes straight to write(2) at each flush.
      ipconv::DescriptorOutput output(IPCONV_FILENO(stdout));
      std::ostream out(&output);
      std::cin.tie(&out);
      return ipconv::runMenu(std::cin, out, std::cerr);
    }
    // The command line reads standard input itself, in blocks, and writes
    // in blocks of its own, or line by line to a terminal.
    std::cerr.tie(nullptr);
    ipconv::DescriptorInput input(IPCONV_FILENO(stdin));
    std::istream in(&input);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool outIsTerminal = IPCONV_ISATTY(IPCONV_FILENO(stdout)) != 0;
    const bool errIsTerminal = IPCONV_ISATTY(IPCONV_FILENO(stderr)) != 0;
    return ipconv::runCommandLine(
        args, {in, std::cout, std::cerr, outIsTerminal, errIsTerminal, IPCONV_FILENO(stdin)});
  } catch (const std::exception& failure) {
    // Only something like exhausted memory gets here. The menu says so on
    // standard output, which is where it writes everything else.
    (argc <= 1 ? std::cout : std::cerr) << "Fatal error: " << failure.what() << std::endl;
    return 1;
  }
}
