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

#include "show/json_string.h"
#include "show/show_fields.h"
#include "convert/address.h"
#include "convert/conversions.h"
#include "convert/network.h"
#include "convert/result.h"
#include "convert/standard_reading.h"
#include "convert/write_text.h"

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

// The operations of the list box, by number. Each reads every non-blank
// line as an address, a prefix or a range, as the command line does.
enum class ListOperation : int {
  kAggregate = 0,
  // The set operations, overlaps and count are to come here, each a
  // number of its own that the page's list offers.
};

// {"text":RESULT LINES,"refused":REFUSED LINE COUNT,"errors":[[line,
// value, message, position], ...]}: the first 100 refused lines only.
IPCONV_EXPORT const char* ipconv_list(int operation, const char* text, std::size_t size) {
  if (operation != static_cast<int>(ListOperation::kAggregate)) {
    return refused(Refusal{"no such operation", 0});
  }
  constexpr std::size_t kErrorsShown = 100;
  const std::string_view all = viewOf(text, size);
  std::string errors;
  std::size_t refusedLines = 0;
  RangeSet set;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start <= all.size();) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) {
      end = all.size();
    }
    ++lineNumber;
    const Trimmed value = trimmed(all.substr(start, end - start));
    start = end + 1;
    if (value.value.empty()) {
      continue;
    }
    const Result<Range> range = readAddressRange(value.value);
    if (range) {
      set.add(range.value());
      continue;
    }
    if (refusedLines++ < kErrorsShown) {
      if (!errors.empty()) {
        errors += ',';
      }
      errors += '[';
      appendNumber(errors, lineNumber);
      errors += ',';
      appendJson(errors, value.value);
      errors += ',';
      appendJson(errors, range.refusal().message);
      errors += ',';
      appendNumber(errors, range.refusal().position);
      errors += ']';
    }
  }
  set.merge();
  std::string lines;
  set.forEachPrefix([&lines](const Prefix& prefix) {
    appendPrefix(lines, prefix);
    lines += '\n';
  });
  answer = "{\"text\":";
  appendJson(answer, lines);
  answer += ",\"refused\":";
  appendNumber(answer, refusedLines);
  answer += ",\"errors\":[";
  answer += errors;
  answer += "]}";
  return answer.c_str();
}
