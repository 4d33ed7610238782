#include <exception>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

#include "menu.h"

int main() {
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
  // through C stdio a character at a time. Every line and prompt is still
  // flushed as before (std::endl, and std::cin is tied to std::cout), so
  // the bytes written and the moments of writing stay the same.
  std::ios_base::sync_with_stdio(false);
  try {
    return ipconv::runMenu(std::cin, std::cout, std::cerr);
  } catch (const std::exception& failure) {
    // Only something like exhausted memory gets here. Say so on standard
    // output, which is all this program ever writes to.
    std::cout << "Fatal error: " << failure.what() << std::endl;
    return 1;
  }
}
