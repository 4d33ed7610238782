// The interactive menu: the loop, the input clearing and one handler per
// conversion entry. Streams are passed in so that whole dialogues can run
// in-process on string streams.
#ifndef IPCONV_CONSOLE_MENU_H
#define IPCONV_CONSOLE_MENU_H

#include <iosfwd>

namespace ipconv {

// Runs the menu until entry 13 or the end of input; returns the exit status.
int runMenu(std::istream& in, std::ostream& out);

// Forgets any read error and discards the rest of the current line.
void clearInputBuffer(std::istream& in);

void handleIpv4ToIpv6(std::istream& in, std::ostream& out);
void handleIpv6ToIpv4(std::istream& in, std::ostream& out);
void handleIpv4To6to4(std::istream& in, std::ostream& out);
void handle6to4ToIpv4(std::istream& in, std::ostream& out);
void handleIpv4ToDecimal(std::istream& in, std::ostream& out);
void handleDecimalToIpv4(std::istream& in, std::ostream& out);
void handleIpv6ToDecimal(std::istream& in, std::ostream& out);
void handleDecimalToIpv6(std::istream& in, std::ostream& out);
void handleIpv4ToBinary(std::istream& in, std::ostream& out);
void handleBinaryToIpv4(std::istream& in, std::ostream& out);
void handleIpv6ToBinary(std::istream& in, std::ostream& out);
void handleBinaryToIpv6(std::istream& in, std::ostream& out);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_MENU_H
