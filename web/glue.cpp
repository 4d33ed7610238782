// The page's door into the conversion library: plain C functions that take
// a UTF-8 text and give back one JSON text, which the page parses. JSON
// keeps the boundary to two kinds of value (a pointer and a length in, a
// pointer out), so the page needs none of the binding machinery that would
// cost more bytes than the library itself.
//
// Every answer is written into one buffer that lives until the next call;
// the page copies it out at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "convert/conversions.h"
#include "sets/range_sets.h"
#include "show/json_string.h"
#include "show/show_fields.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define IPCONV_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define IPCONV_EXPORT extern "C"
#endif

namespace ipconv {
namespace {

std::string answer;

// Every input text reaches the page as valid UTF-8 (the page encodes it),
// so bytes above 0x7F pass through as they are.
void appendJson(std::string& out, std::string_view text) {
  appendJsonString(out, text, HighBytes::kAsUtf8);
}

void appendNumber(std::string& out, std::size_t value) { out += std::to_string(value); }

// {"error":MESSAGE,"at":POSITION,"offset":BLANKS}: the position is
// 1-based, in bytes of the value without the blanks around it, as the
// command line says it, 0 for the value as a whole; the page marks the
// character `offset` bytes further on in the text as typed.
const char* refused(const Refusal& refusal, std::size_t offset = 0) {
  answer = "{\"error\":";
  appendJson(answer, refusal.message);
  answer += ",\"at\":";
  appendNumber(answer, refusal.position);
  answer += ",\"offset\":";
  appendNumber(answer, offset);
  answer += '}';
  return answer.c_str();
}

std::string_view viewOf(const char* text, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(text, size);
}

// Blanks around a value are not part of it, as on the command line; the
// refusal positions the page marks count from the untrimmed text.
constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

struct Trimmed {
  std::string_view value;
  std::size_t offset = 0;
};

Trimmed trimmed(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first != last && isBlank(text[first])) {
    ++first;
  }
  while (last != first && isBlank(text[last - 1])) {
    --last;
  }
  return {text.substr(first, last - first), first};
}

}  // namespace
}  // namespace ipconv

using namespace ipconv;  // NOLINT(google-build-using-namespace): the exports are C names

// The table of conversions, in the order of kConversions:
// [[menu number, command, description], ...].
IPCONV_EXPORT const char* ipconv_conversions() {
  answer = "[";
  for (const Conversion& conversion : kConversions) {
    if (answer.size() > 1) {
      answer += ',';
    }
    answer += '[';
    answer += std::to_string(conversion.number);
    answer += ',';
    appendJson(answer, conversion.command);
    answer += ',';
    appendJson(answer, conversion.description);
    answer += ']';
  }
  answer += ']';
  return answer.c_str();
}

// What show gives for one value: {"fields":[[label, key, text], ...]}, or
// a refusal.
IPCONV_EXPORT const char* ipconv_show(const char* text, std::size_t size) {
  const Trimmed input = trimmed(viewOf(text, size));
  const auto fields = showFields(input.value);
  if (!fields) {
    return refused(fields.refusal(), input.offset);
  }
  answer = "{\"fields\":[";
  bool first = true;
  for (const ShowField& field : fields.value()) {
    if (!first) {
      answer += ',';
    }
    first = false;
    answer += '[';
    appendJson(answer, field.label);
    answer += ',';
    appendJson(answer, field.key);
    answer += ',';
    appendJson(answer, field.text);
    answer += ']';
  }
  answer += "]}";
  return answer.c_str();
}

// One conversion of the table by its index: {"text":RESULT}, or a refusal.
IPCONV_EXPORT const char* ipconv_convert(std::size_t index, const char* text, std::size_t size) {
  if (index >= kConversions.size()) {
    return refused(Refusal{"no such conversion", 0});
  }
  const Trimmed input = trimmed(viewOf(text, size));
  std::string result;
  if (const auto refusal = kConversions[index].standard(input.value, result)) {
    return refused(*refusal, input.offset);
  }
  answer = "{\"text\":";
  appendJson(answer, result);
  answer += '}';
  return answer.c_str();
}

// A prefix cut into subnets of `length` bits: {"count":DECIMAL,
// "rows":[[subnet, first, last, first host, last host, addresses,
// hosts], ...]}, the first `limit` subnets only, since an IPv6 prefix can
// have more of them than any page could hold.
IPCONV_EXPORT const char* ipconv_split(int length, std::size_t limit, const char* text,
                                       std::size_t size) {
  const Trimmed input = trimmed(viewOf(text, size));
  const Result<Prefix> read = readPrefix(input.value);
  if (!read) {
    return refused(read.refusal(), input.offset);
  }
  const Prefix& prefix = read.value();
  const int width = prefix.address.width();
  if (length < prefix.length || length > width) {
    return refused(Refusal{"the subnets' length must be between the prefix's and the width", 0});
  }
  const auto step = static_cast<unsigned>(width - length);
  // One less than the number of subnets, which is 2^128 itself for ::/0
  // cut into /128s, too large for the type: that one is written as text.
  const int extra = length - prefix.length;
  const Uint128 lastRow = hostMask(128, 128 - extra);
  answer = R"({"count":")";
  if (extra >= 128) {
    answer += "340282366920938463463374607431768211456";
  } else {
    appendDecimal(answer, lastRow + 1);
  }
  answer += R"(","rows":[)";
  Address network = prefix.network();
  for (std::size_t row = 0; row < limit; ++row) {
    const Prefix subnet{network, length};
    if (row > 0) {
      answer += ',';
    }
    const Range all = rangeOf(subnet);
    const Range hosts = hostRange(subnet);
    answer += '[';
    appendJson(answer, textOf(appendPrefix, subnet));
    for (const Address& end : {all.first, all.last, hosts.first, hosts.last}) {
      answer += ',';
      appendJson(answer, textOf(appendAddress, end));
    }
    answer += ',';
    appendJson(answer, textOf(appendRangeSize, all));
    answer += ',';
    appendJson(answer, textOf(appendRangeSize, hosts));
    answer += ']';
    if (Uint128{row} == lastRow) {
      break;
    }
    network.bits += step >= 128 ? 0 : Uint128{1} << step;
  }
  answer += "]}";
  return answer.c_str();
}

// The operations of the list box, by number, as the page's choice offers
// them. Each reads every non-blank line of its lists as an address, a
// prefix or a range, as the command line does.
enum class ListOperation : int {
  kAggregate = 0,
  kOverlaps = 1,
  kCount = 2,
  kExclude = 3,  // the first list less the second
  kCommon = 4,
  kDiff = 5,
  kComplement = 6,  // of the first list, in the whole space of each family
};

namespace ipconv {
namespace {

constexpr bool takesSecondList(ListOperation operation) {
  return operation == ListOperation::kExclude || operation == ListOperation::kCommon ||
         operation == ListOperation::kDiff;
}

// A list's refused lines, the first kErrorsShown of both lists written as
// [list, line, value, message, position] for the page.
struct ListErrors {
  static constexpr std::size_t kErrorsShown = 100;
  std::string json;
  std::size_t count = 0;

  void add(int list, std::size_t line, std::string_view value, const Refusal& refusal) {
    if (count++ >= kErrorsShown) {
      return;
    }
    if (!json.empty()) {
      json += ',';
    }
    json += '[';
    appendNumber(json, static_cast<std::size_t>(list));
    json += ',';
    appendNumber(json, line);
    json += ',';
    appendJson(json, value);
    json += ',';
    appendJson(json, refusal.message);
    json += ',';
    appendNumber(json, refusal.position);
    json += ']';
  }
};

// One list read: its set, merged, and for overlaps each entry with its
// line and its text as written (a view into the page's buffer, which
// outlives the call).
struct ReadList {
  RangeSet set;
  std::vector<ListEntry> entries;
  std::vector<std::string_view> written;  // by line number - 1
};

ReadList readList(std::string_view all, int list, bool keepEntries, ListErrors& errors) {
  ReadList read;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start <= all.size();) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) {
      end = all.size();
    }
    ++lineNumber;
    const Trimmed value = trimmed(all.substr(start, end - start));
    start = end + 1;
    if (keepEntries) {
      read.written.push_back(value.value);
    }
    if (value.value.empty()) {
      continue;
    }
    const Result<Range> range = readAddressRange(value.value);
    if (!range) {
      errors.add(list, lineNumber, value.value, range.refusal());
      continue;
    }
    read.set.add(range.value());
    if (keepEntries) {
      read.entries.push_back({range.value(), lineNumber});
    }
  }
  read.set.merge();
  return read;
}

void appendSet(std::string& out, const RangeSet& set, bool asRanges) {
  set.forEachRange(
      [&out, asRanges](const Range& range) { appendRangeLines(out, range, asRanges, "", [] {}); });
}

// Pairs can be quadratic in the entries (one prefix pasted a thousand
// times); the page keeps the first ones and says that it stopped.
constexpr std::size_t kOverlapsKept = 100000;

// "LINE: FIRST holds LINE: SECOND" a line, as the command line writes a
// pair; `pairs` the number written, `stopped` whether more were left.
void appendOverlaps(std::string& out, const ReadList& list, std::size_t& pairs, bool& stopped) {
  const auto appendEntry = [&out, &list](const ListEntry& entry) {
    appendNumber(out, entry.index);
    out += ": ";
    out += list.written[entry.index - 1];
  };
  forEachOverlap(list.entries,
                 [&](const ListEntry& first, const ListEntry& second, Overlap overlap) {
                   if (pairs == kOverlapsKept) {
                     stopped = true;
                     return false;
                   }
                   ++pairs;
                   appendEntry(first);
                   out += ' ';
                   out += overlapWord(overlap);
                   out += ' ';
                   appendEntry(second);
                   out += '\n';
                   return true;
                 });
}

}  // namespace
}  // namespace ipconv

// {"text":RESULT LINES,"refused":REFUSED LINE COUNT,"errors":[[list, line,
// value, message, position], ...],"pairs":N,"stopped":BOOL,
// "equal":BOOL}: the first 100 refused lines only; "pairs" and "stopped"
// for overlaps, "equal" for diff. `second` is read only by the operations
// of two lists. Aggregate writes what it read, as the command line does;
// the other operations write nothing when a line is refused, since a set
// with a line left out would answer for a list that was not given.
IPCONV_EXPORT const char* ipconv_list(int code, int asRanges, const char* first,
                                      std::size_t firstSize, const char* second,
                                      std::size_t secondSize) {
  if (code < 0 || code > static_cast<int>(ListOperation::kComplement)) {
    return refused(Refusal{"no such operation", 0});
  }
  const auto operation = static_cast<ListOperation>(code);
  const bool ranges = asRanges != 0;
  ListErrors errors;
  const ReadList a =
      readList(viewOf(first, firstSize), 1, operation == ListOperation::kOverlaps, errors);
  const ReadList b = takesSecondList(operation)
                         ? readList(viewOf(second, secondSize), 2, false, errors)
                         : ReadList{};
  std::string lines;
  std::size_t pairs = 0;
  bool stopped = false;
  bool equal = false;
  if (operation == ListOperation::kAggregate) {
    appendSet(lines, a.set, ranges);
  } else if (errors.count == 0) {
    switch (operation) {
      case ListOperation::kAggregate:
        break;
      case ListOperation::kOverlaps:
        appendOverlaps(lines, a, pairs, stopped);
        break;
      case ListOperation::kCount:
        appendFamilyCounts(lines, a.set);
        break;
      case ListOperation::kExclude:
        appendSet(lines, exclude(a.set, b.set), ranges);
        break;
      case ListOperation::kCommon:
        appendSet(lines, common(a.set, b.set), ranges);
        break;
      case ListOperation::kDiff: {
        const Difference difference = differenceOf(a.set, b.set);
        equal = difference.equal();
        for (const DiffPiece& piece : difference.pieces) {
          appendRangeLines(lines, piece.range, ranges, piece.side == Side::kLeft ? "< " : "> ",
                           [] {});
        }
        break;
      }
      case ListOperation::kComplement:
        appendSet(lines, complementOf(a.set), ranges);
        break;
    }
  }
  answer = "{\"text\":";
  appendJson(answer, lines);
  answer += ",\"refused\":";
  appendNumber(answer, errors.count);
  answer += ",\"errors\":[";
  answer += errors.json;
  answer += "],\"pairs\":";
  appendNumber(answer, pairs);
  answer += ",\"stopped\":";
  answer += stopped ? "true" : "false";
  answer += ",\"equal\":";
  answer += equal ? "true" : "false";
  answer += '}';
  return answer.c_str();
}
