// A word that was refused as a value may be the name of a file that the
// user meant the command to read: the hints that say how to give it.
#ifndef IPCONV_CONSOLE_FILE_HINTS_H
#define IPCONV_CONSOLE_FILE_HINTS_H

#include <string>
#include <string_view>

namespace ipconv {

// Whether `word` names a regular file that can be opened for reading. A
// FIFO or a device is never opened, so asking cannot wait or consume.
bool namesReadableFile(std::string_view word);

// `name` as it would be typed at a shell prompt: as it is when no shell
// reads any of its bytes, else in single quotes ('\'' for a quote), with
// non-printable bytes as \xHH, so that a hint cannot drive the terminal.
std::string shellWord(std::string_view name);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_FILE_HINTS_H
