/*
 * Builds the text of diagnostics by appending to a caller's string or writing into a caller's
 * buffer. Two paths give the same form for a refused value: appendQuoted and
 * appendRefusalWithPosition append piece by piece, while writeRefusedValueLine fills room reserved
 * beforehand, so a change of wording or escaping has to be made in both. Both rest on isPrintable
 * to choose which bytes are escaped. Nothing is kept between calls.
 */
#include "diagnostics.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "streams/line_reader.h"

namespace ipconv {
namespace {

// The message spells the limit out as digits, so a changed limit stops the build here until the
// text follows.
static_assert(LineReader::kLongestLine == 65536, "kLineTooLong names the longest line");

// A value in a diagnostic is cut to this many bytes, its length given.
constexpr std::size_t kShownBytes = 64;

constexpr char kHexDigits[] = "0123456789abcdef";

// Bytes from 0x80 up count as non-printable, so UTF-8 text is escaped byte by byte. The backslash
// is escaped too, which keeps a typed \x07 distinct from an escaped byte 7.
bool isPrintable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && c != '\\';
}

// Runs of printable bytes go in with one append each.
void appendPrintable(std::string& out, std::string_view value) {
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t run = i;
    while (run < value.size() && isPrintable(value[run])) {
      ++run;
    }
    // Appends nothing when the byte at i is itself non-printable.
    out.append(value.data() + i, run - i);
    if (run == value.size()) {
      return;
    }
    const auto byte = static_cast<unsigned char>(value[run]);
    const char escaped[] = {'\\', 'x', kHexDigits[byte >> 4U], kHexDigits[byte & 0xFU]};
    out.append(escaped, sizeof escaped);
    i = run + 1;
  }
}

}  // namespace

void appendQuoted(std::string& out, std::string_view value) {
  out += '\'';
  // The cut counts input bytes before escaping, so up to 256 characters can stand between the
  // quotes.
  appendPrintable(out, value.substr(0, kShownBytes));
  out += '\'';
  if (value.size() > kShownBytes) {
    out += "... (";
    out += std::to_string(value.size());
    out += " bytes)";
  }
}

std::string quoted(std::string_view value) {
  std::string out;
  appendQuoted(out, value);
  return out;
}

void appendRefusalWithPosition(std::string& out, const Refusal& refusal) {
  out += refusal.message;
  if (refusal.position > 0) {
    // The digits start at 5, just after the text, and the last byte is held back for the
    // parenthesis.
    char at[32] = " (at ";
    char* end = std::to_chars(at + 5, std::end(at) - 1, refusal.position).ptr;
    *end++ = ')';
    out.append(at, static_cast<std::size_t>(end - at));
  }
}

// Room for its longest form is made at once and its pieces are copied
// into it, where appending them one by one took longer than reading and
// refusing the value.
std::size_t refusedValueLineRoom(std::string_view value, const Refusal& refusal) {
  // Quotes, ": ", " (at N)", "... (N bytes)" and the newline: under 80.
  return 4 * std::min(value.size(), kShownBytes) + refusal.message.size() + 80;
}

// Checks no bounds: the caller must provide refusedValueLineRoom() bytes for the same value and
// refusal.
char* writeRefusedValueLine(char* at, std::string_view value, const Refusal& refusal) {
  const std::string_view cut = value.substr(0, kShownBytes);
  *at++ = '\'';
  for (const char c : cut) {
    if (isPrintable(c)) {
      *at++ = c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      *at++ = '\\';
      *at++ = 'x';
      *at++ = kHexDigits[byte >> 4U];
      *at++ = kHexDigits[byte & 0xFU];
    }
  }
  *at++ = '\'';
  if (value.size() > kShownBytes) {
    at = std::copy_n("... (", 5, at);
    at = std::to_chars(at, at + 24, value.size()).ptr;
    at = std::copy_n(" bytes)", 7, at);
  }
  at = std::copy_n(": ", 2, at);
  at = std::copy(refusal.message.begin(), refusal.message.end(), at);
  if (refusal.position > 0) {
    at = std::copy_n(" (at ", 5, at);
    at = std::to_chars(at, at + 24, refusal.position).ptr;
    *at++ = ')';
  }
  *at++ = '\n';
  return at;
}

void appendRefusedValueLine(std::string& out, std::string_view value, const Refusal& refusal) {
  const std::size_t start = out.size();
  out.resize(start + refusedValueLineRoom(value, refusal));
  // Taken after the resize, which may move the string's buffer; the second resize drops the unused
  // room.
  char* const first = &out[start];
  const char* const end = writeRefusedValueLine(first, value, refusal);
  out.resize(start + static_cast<std::size_t>(end - first));
}

void appendShellQuoted(std::string& out, std::string_view text) {
  out += '\'';
  for (const char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: a'b becomes 'a'\''b'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
}

std::string fileLabel(std::string_view name) {
  if (name == "-") {
    return "(standard input)";
  }
  std::string label;
  // Unlike a quoted value, a name is never cut.
  appendPrintable(label, name);
  return label;
}

}  // namespace ipconv
