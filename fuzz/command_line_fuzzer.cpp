// Any bytes as the standard input of the command-line filter, run
// in-process. The first byte picks what runs: one of the conversions (by
// name or by menu number, alternately; by name alone for those outside the
// menu) or `show`; the rest is the input. Beyond not crashing, the filter
// must keep its promises to scripts:
//   - one output line for every input line, in order: the conversion's
//     result for the line without its surrounding blanks, or an empty line;
//   - one diagnostic for every refused line, naming its line number, and
//     none for a blank line;
//   - status 0 exactly when nothing was refused, else 1.
// For `show`, every block is separated by one blank line and each refused
// address gets its diagnostic. A first byte from 0xf0 up runs `match`
// instead, with the input's first line as PATTERNS over the rest: the
// lines it selects and those -v selects are the input's lines, in order,
// each once; -c counts them; -o writes only addresses of the lines; the
// status says whether a line was selected. A first byte from 0xe0 to 0xef
// runs a conversion (picked by the second byte) over field N with
// --null: each output line must be its input line with the value of
// field N, or the whole line, replaced by its result or the null text (or
// the result appended as a field of its own), every other byte as it
// was, as worked out here line by line with fieldOf(). A broken promise
// prints why and aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "command_line.h"
#include "convert/conversions.h"
#include "input_lines.h"
#include "show/show_fields.h"
#include "text/field_split.h"

namespace {

using ipconv::fuzz::fail;
using ipconv::fuzz::inputLines;
using ipconv::fuzz::withoutBlanks;

std::size_t countLines(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    count += c == '\n' ? 1 : 0;
  }
  return count;
}

// The diagnostics, without the one hint a run may add after a refusal. A
// refused value may hold the hint's words, but never at a line's start.
std::size_t countDiagnostics(const std::string& err) {
  constexpr std::string_view kHint = "ipconv: hint: ";
  std::size_t count = 0;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = err.find('\n', at);
    if (end == std::string::npos) {
      break;
    }
    count += err.compare(at, kHint.size(), kHint) == 0 ? 0U : 1U;
    at = end + 1;
  }
  return count;
}

void checkConversion(const ipconv::Conversion& conversion, std::string_view input,
                     const std::string& out, const std::string& err, int status) {
  std::string expected;
  std::size_t refused = 0;
  std::size_t number = 0;
  for (const std::string_view line : inputLines(input)) {
    ++number;
    const std::string_view value = withoutBlanks(line);
    if (!value.empty()) {
      std::string result;
      if (!conversion.standard(value, result)) {
        expected += result;
      } else {
        ++refused;
        const std::string prefix = "ipconv: line " + std::to_string(number) + ": ";
        if (err.find(prefix) == std::string::npos) {
          fail("no diagnostic for line " + std::to_string(number));
        }
      }
    }
    expected += '\n';
  }
  if (out != expected) {
    fail("the output is not one line per input line");
  }
  if (countDiagnostics(err) != refused) {
    fail("not one diagnostic per refused line");
  }
  if (status != (refused == 0 ? 0 : 1)) {
    fail("the status does not say whether a line was refused");
  }
}

void checkShow(std::string_view input, const std::string& out, const std::string& err, int status) {
  std::size_t blocks = 0;
  std::size_t formLines = 0;
  std::size_t refused = 0;
  for (const std::string_view line : inputLines(input)) {
    const std::string_view address = withoutBlanks(line);
    if (address.empty()) {
      continue;
    }
    const auto fields = ipconv::showFields(address);
    if (fields) {
      ++blocks;
      for (const ipconv::ShowField& field : fields.value()) {
        formLines += field.label.empty() ? 0U : 1U;
      }
    } else {
      ++refused;
    }
  }
  const std::size_t separators = blocks == 0 ? 0 : blocks - 1;
  if (countLines(out) != formLines + separators || out.find("\n\n\n") != std::string::npos) {
    fail("show's blocks are not one blank line apart");
  }
  if (countDiagnostics(err) != refused || status != (refused == 0 ? 0 : 1)) {
    fail("show does not report each refused address");
  }
}

struct Ran {
  std::string out;
  std::string err;
  int status;
};

Ran runMatch(std::vector<std::string> args, std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  args.insert(args.begin(), "match");
  const int status = ipconv::runCommandLine(args, {in, out, err, false});
  return {out.str(), err.str(), status};
}

void checkMatch(std::string_view data) {
  const std::size_t newline = data.find('\n');
  if (newline == std::string_view::npos) {
    return;
  }
  const std::string patterns(data.substr(0, newline));
  const std::string_view input = data.substr(newline + 1);
  const Ran selected = runMatch({"--", patterns}, input);
  const Ran others = runMatch({"-v", "--", patterns}, input);
  if (selected.status == 2 || others.status == 2) {
    // A refused entry (or a line too long): both runs must say so alike.
    if (selected.status != others.status || selected.err.empty()) {
      fail("match's refusal differs between its runs or says nothing");
    }
    return;
  }
  // Merging the two outputs in input order gives the input's lines back.
  std::size_t a = 0;
  std::size_t b = 0;
  for (const std::string_view line : inputLines(input)) {
    const std::string expected = std::string(line) + "\n";
    if (selected.out.compare(a, expected.size(), expected) == 0) {
      a += expected.size();
    } else if (others.out.compare(b, expected.size(), expected) == 0) {
      b += expected.size();
    } else {
      fail("a line of match's input is selected neither way");
    }
  }
  if (a != selected.out.size() || b != others.out.size()) {
    fail("match wrote a line that is not its input's");
  }
  if ((selected.status == 0) != !selected.out.empty() ||
      (others.status == 0) != !others.out.empty()) {
    fail("match's status does not say whether a line was selected");
  }
  if (runMatch({"-c", "--", patterns}, input).out !=
      std::to_string(countLines(selected.out)) + "\n") {
    fail("match -c does not count the selected lines");
  }
  const Ran only = runMatch({"-o", "--", patterns}, input);
  std::size_t at = 0;
  for (std::size_t end = 0; (end = only.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string_view address = std::string_view(only.out).substr(at, end - at);
    if (!ipconv::readAddress(address) || selected.out.find(address) == std::string::npos) {
      fail("match -o wrote no address of a selected line");
    }
  }
}

// The options come from the first byte: field 1 to 4 from its low bits,
// a tab or a comma between fields, the result in place or appended.
void checkFields(std::uint8_t options, std::uint8_t pick, std::string_view input) {
  const std::size_t field = 1 + (options & 3U);
  const char delimiter = (options & 4U) != 0 ? ',' : '\t';
  const bool append = (options & 8U) != 0;
  const ipconv::Conversion& conversion = ipconv::kConversions.at(pick % ipconv::kConversionCount);
  std::vector<std::string> args = {
      std::string(conversion.command), "-q", "--null", "N", "-f", std::to_string(field), "-d",
      std::string(1, delimiter)};
  if (append) {
    args.emplace_back("-a");
  }
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = ipconv::runCommandLine(args, {in, out, err, false});
  std::string expected;
  for (const std::string_view line : inputLines(input)) {
    const auto span = ipconv::fieldOf(line, field, delimiter);
    if (!span) {
      expected += "N\n";
      continue;
    }
    const std::string_view cell = line.substr(span->offset, span->length);
    const std::string_view value = withoutBlanks(cell);
    // An all-blank field stands for no value, and takes its result at its end.
    const std::size_t begin =
        span->offset +
        (value.empty() ? cell.size() : static_cast<std::size_t>(value.data() - cell.data()));
    std::string result;
    if (value == "N" || (!value.empty() && conversion.standard(value, result))) {
      result = "N";
    }
    if (append) {
      const bool crlf = !line.empty() && line.back() == '\r';
      expected += line.substr(0, line.size() - (crlf ? 1 : 0));
      expected += delimiter;
      expected += result;
      expected += crlf ? "\r\n" : "\n";
    } else {
      expected += line.substr(0, begin);
      expected += result;
      expected += line.substr(begin + value.size());
      expected += '\n';
    }
  }
  if (out.str() != expected) {
    fail("a field's line is not its input with only the value replaced");
  }
  if (status != 0) {
    fail("refusals with --null changed the status");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  if (data[0] >= 0xF0) {
    checkMatch(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
  }
  if (data[0] >= 0xE0) {
    if (size >= 2) {
      checkFields(data[0], data[1],
                  std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    }
    return 0;
  }
  const std::size_t pick = data[0] % (2 * ipconv::kConversionCount + 1);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const ipconv::Conversion* conversion =
      pick < 2 * ipconv::kConversionCount ? &ipconv::kConversions.at(pick / 2) : nullptr;
  std::string name = "show";
  if (conversion != nullptr) {
    // A conversion outside the menu has no number to be called by.
    const bool byNumber = pick % 2 == 1 && conversion->number > 0;
    name = byNumber ? std::to_string(conversion->number) : std::string(conversion->command);
  }
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = ipconv::runCommandLine({name}, {in, out, err, false});
  if (conversion != nullptr) {
    checkConversion(*conversion, input, out.str(), err.str(), status);
  } else {
    checkShow(input, out.str(), err.str(), status);
  }
  return 0;
}
