// A slow finder of addresses in a line, to hold the library's fast one to:
// every piece of the line is read by the standard readings, kept when its
// neighbours cannot continue it, and of the pieces kept the leftmost
// longest are taken, one after another without overlapping. The rule of
// neighbours is the finder's (text/address_finder.h), written again
// here with plain comparisons; the search is nothing like the finder's,
// which reads only a few chosen pieces.
#ifndef IPCONV_TESTS_SUPPORT_FINDER_REFERENCE_H
#define IPCONV_TESTS_SUPPORT_FINDER_REFERENCE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "text/address_finder.h"

namespace ipconv::test {

namespace finder_reference {

inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }
inline bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool word(char c) { return letter(c) || digit(c); }
inline bool colonText(char c) { return hex(c) || c == '.' || c == ':'; }

// '%' and two hex digits from `at` on.
inline bool escape(std::string_view line, std::size_t at) {
  return at + 2 < line.size() && line[at] == '%' && hex(line[at + 1]) && hex(line[at + 2]);
}

inline bool leftAllows(std::string_view line, std::size_t begin) {
  if (begin == 0) {
    return true;
  }
  if (begin >= 3 && escape(line, begin - 3)) {
    return true;
  }
  if (escape(line, begin - 1) || (begin >= 2 && escape(line, begin - 2))) {
    return false;
  }
  const char before = line[begin - 1];
  if (word(before) || before == '.') {
    return false;
  }
  if (before == ':') {
    return line[begin] != ':' && !(begin >= 2 && colonText(line[begin - 2]));
  }
  return true;
}

// A port from `at` on: its digits, as a number no more than 65535 once
// read, and then no letter or digit, and no '.' before one.
inline bool port(std::string_view line, std::size_t at) {
  std::size_t end = at;
  while (end < line.size() && digit(line[end])) {
    ++end;
  }
  if (end == at || end - at > 5 || std::stoul(std::string(line.substr(at, end - at))) > 65535) {
    return false;
  }
  return end == line.size() ||
         (!word(line[end]) && !(line[end] == '.' && end + 1 < line.size() && word(line[end + 1])));
}

inline bool rightAllows(std::string_view line, std::size_t end, std::string_view piece,
                        FinderOptions options) {
  const bool ipv6 = piece.find(':') != std::string_view::npos;
  if (end == line.size()) {
    return true;
  }
  const char after = line[end];
  const bool more = end + 1 < line.size();
  if (word(after)) {
    return false;
  }
  if (after == '.') {
    return !(more && word(line[end + 1])) || (options.portAfterDot && port(line, end + 1));
  }
  if (after == ':') {
    const bool dottedTail = ipv6 && piece.find('.') != std::string_view::npos;
    return !ipv6 || dottedTail || !(more && colonText(line[end + 1]));
  }
  return true;
}

}  // namespace finder_reference

// Every piece that reads as an address and whose neighbours allow it, in
// order of where it begins, the longer first. No address text is longer
// than 45 characters, so longer pieces are not tried.
inline std::vector<FoundAddress> qualifyingPieces(std::string_view line,
                                                  FinderOptions options = {}) {
  std::vector<FoundAddress> pieces;
  for (std::size_t begin = 0; begin < line.size(); ++begin) {
    if (!finder_reference::leftAllows(line, begin)) {
      continue;
    }
    const std::size_t longest = line.size() - begin < 64 ? line.size() - begin : 64;
    for (std::size_t length = longest; length > 0; --length) {
      const std::string_view piece = line.substr(begin, length);
      if (!finder_reference::rightAllows(line, begin + length, piece, options)) {
        continue;
      }
      const Result<Address> address = readAddress(piece);
      if (address) {
        pieces.push_back(FoundAddress{begin, length, address.value()});
      }
    }
  }
  return pieces;
}

// The leftmost longest pieces that do not overlap.
inline std::vector<FoundAddress> referenceAddresses(std::string_view line,
                                                    FinderOptions options = {}) {
  std::vector<FoundAddress> taken;
  std::size_t free = 0;
  for (const FoundAddress& piece : qualifyingPieces(line, options)) {
    if (piece.offset >= free) {
      taken.push_back(piece);
      free = piece.offset + piece.length;
    }
  }
  return taken;
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_FINDER_REFERENCE_H
