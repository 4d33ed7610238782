// The interactive menu. Streams are passed in so that whole dialogues can
// run in-process on string streams.
#ifndef IPCONV_CONSOLE_MENU_H
#define IPCONV_CONSOLE_MENU_H

#include <iosfwd>

namespace ipconv {

// Runs the menu until the exit entry or the end of input, and returns the
// exit status: 0, or 1 after a failed read of `in` or write to `out`, which
// is reported on `err`, the only thing ever written there.
int runMenu(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_MENU_H
