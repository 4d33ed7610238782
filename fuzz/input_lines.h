// How the command-line fuzz targets see their input, written apart from
// the program's own line reader so that each checks the other: the lines
// a reader of lines finds, and a line without its surrounding blanks.
#ifndef IPCONV_FUZZ_INPUT_LINES_H
#define IPCONV_FUZZ_INPUT_LINES_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace ipconv::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::abort();
}

// A last line without its newline counts, an empty end after the last
// newline does not.
inline std::vector<std::string_view> inputLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

inline std::string_view withoutBlanks(std::string_view line) {
  constexpr std::string_view kBlanks = " \t\r\v\f";
  const std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace ipconv::fuzz

#endif  // IPCONV_FUZZ_INPUT_LINES_H
