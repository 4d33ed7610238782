// How the command line names what it refuses: a value quoted so that no
// input can drive the terminal, a refusal's message with its position, a
// file by its name. Every diagnostic of the command line is worded with
// these.
#ifndef IPCONV_CONSOLE_DIAGNOSTICS_H
#define IPCONV_CONSOLE_DIAGNOSTICS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "address/result.h"

namespace ipconv {

// What is said of a line longer than LineReader::kLongestLine: no part of
// it is shown, since no part of it is kept.
inline constexpr std::string_view kLineTooLong = "line too long (over 65536 bytes)";

// `value` quoted, with control and other non-printable bytes and the
// backslash as \xHH, and cut to 64 bytes with its length given:
// "'10.0.0.1\x07'", "'aaa...'... (70000 bytes)".
std::string quoted(std::string_view value);
void appendQuoted(std::string& out, std::string_view value);

// A refusal's message and where it stands: "byte 4 is above 255 (at 7)";
// the message alone for a fault of the text as a whole.
void appendRefusalWithPosition(std::string& out, const Refusal& refusal);

// A refused value's line of a diagnostic, what follows its place:
// "'1.2.3.456': byte 4 is above 255 (at 7)\n".
void appendRefusedValueLine(std::string& out, std::string_view value, const Refusal& refusal);
// The same written in place, for a filter over a file of bad values
// writes one for every line: at `at`, which has room for
// refusedValueLineRoom() bytes. Returns the end of what was written.
std::size_t refusedValueLineRoom(std::string_view value, const Refusal& refusal);
char* writeRefusedValueLine(char* at, std::string_view value, const Refusal& refusal);

// `text` in single quotes, as a shell reads it back whatever it holds:
// each ' written '\''. For output meant for eval, and for a command shown
// to be typed, so that no input can run a command.
void appendShellQuoted(std::string& out, std::string_view text);

// How a file is named in diagnostics and before output lines: as given,
// non-printable bytes as \xHH; standard input ("-") as "(standard input)".
std::string fileLabel(std::string_view name);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_DIAGNOSTICS_H
