// The exit statuses of the command line, one name each, for every command.
#ifndef IPCONV_CONSOLE_EXIT_STATUS_H
#define IPCONV_CONSOLE_EXIT_STATUS_H

namespace ipconv {

// Every value converted, a line selected, two lists the same, no overlap.
inline constexpr int kExitOk = 0;
// The answer is no: a value was refused, no line was selected, two lists
// differ, entries overlap; or a stream failed, for the conversions.
inline constexpr int kExitNone = 1;
// A usage error, a file that could not be read, a list that could not be
// read whole where 1 is an answer (match, diff, overlaps).
inline constexpr int kExitTrouble = 2;

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_EXIT_STATUS_H
