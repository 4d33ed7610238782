// ipconv with arguments: the commands of the table in commands.h, --help
// and --version. Streams are passed in so that tests and the fuzzer can
// run it in-process.
#ifndef IPCONV_CONSOLE_COMMAND_LINE_H
#define IPCONV_CONSOLE_COMMAND_LINE_H

#include <iosfwd>
#include <string>
#include <vector>

namespace ipconv {

// Output goes out in large blocks, except to a terminal, where each line
// goes out as soon as it is complete.
struct CommandLineStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal;
  bool errIsTerminal = false;
  // The descriptor that `in` reads, when it reads one (the real standard
  // input), so that a regular file there can be read by several threads.
  int inDescriptor = -1;
};

// `args` are the arguments after the program's name, at least one.
// Returns the exit status: 0 when every value was converted, 1 when one was
// refused or a stream failed, 2 for a usage error.
int runCommandLine(const std::vector<std::string>& args, const CommandLineStreams& streams);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_COMMAND_LINE_H
