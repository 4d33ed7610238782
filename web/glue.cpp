// The page's door into the conversion library: plain C functions that take
// a UTF-8 text and give back one JSON text, which the page parses. JSON
// keeps the boundary to two kinds of value (a pointer and a length in, a
// pointer out), so the page needs none of the binding machinery that would
// cost more bytes than the library itself.
//
// Every answer is written into one buffer that lives until the next call;
// the page copies it out at once.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "address/write_text.h"
#include "convert/conversions.h"
#include "geo/database.h"
#include "geo/networks.h"
#include "sets/range_sets.h"
#include "sets/subnets.h"
#include "show/geo_fields.h"
#include "show/json_string.h"
#include "show/show_fields.h"
#include "show/show_json.h"
#include "text/list_lines.h"
#include "text/value_blanks.h"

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

// A value without the blanks around it, as on the command line, and how
// many bytes of them came before it: the refusal positions the page marks
// count from the text as typed.
struct Trimmed {
  std::string_view value;
  std::size_t offset = 0;
};

Trimmed trimmedWithOffset(std::string_view text) {
  const std::string_view value = trimmed(text);
  return {value, static_cast<std::size_t>(value.data() - text.data())};
}

// The start of show's answer, {"fields":[[label, key, value], ...], its
// closing brace the caller's: each value as show's JSON writes it, so that
// the carried addresses and a database's values reach the page as JSON,
// not as a text of it.
void startFieldsAnswer(const std::vector<ShowField>& fields) {
  answer = "{\"fields\":[";
  for (const ShowField& field : fields) {
    answer += &field == &fields.front() ? "[" : ",[";
    appendJson(answer, field.label);
    answer += ',';
    appendJson(answer, field.key);
    answer += ',';
    appendShowJson(answer, field, HighBytes::kAsUtf8);
    answer += ']';
  }
  answer += ']';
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

// What show gives for one value: {"fields":[[label, key, value], ...]}, or
// a refusal, with "decimal":true for a decimal number that
// decimal-to-ipv4 reads.
IPCONV_EXPORT const char* ipconv_show(const char* text, std::size_t size) {
  const Trimmed input = trimmedWithOffset(viewOf(text, size));
  const auto fields = showFields(input.value);
  if (!fields) {
    refused(fields.refusal(), input.offset);
    // A decimal number is one conversion's to read, not show's.
    if (isDecimalIpv4(input.value)) {
      answer.insert(answer.size() - 1, R"(,"decimal":true)");
    }
    return answer.c_str();
  }
  startFieldsAnswer(fields.value());
  answer += '}';
  return answer.c_str();
}

// One conversion of the table by its index: {"text":RESULT}, or a refusal.
IPCONV_EXPORT const char* ipconv_convert(std::size_t index, const char* text, std::size_t size) {
  if (index >= kConversions.size()) {
    return refused(Refusal{"no such conversion", 0});
  }
  const Trimmed input = trimmedWithOffset(viewOf(text, size));
  std::string result;
  if (const auto refusal = kConversions[index].standard(input.value, result)) {
    return refused(*refusal, input.offset);
  }
  answer = "{\"text\":";
  appendJson(answer, result);
  answer += '}';
  return answer.c_str();
}

// How the page's split is asked for, by number: the same three ways as
// `ipconv split`, read by the same readers.
enum class SplitWay : int { kLength = 0, kParts = 1, kHosts = 2 };

namespace ipconv {
namespace {

void appendSplitRow(std::string& out, const Prefix& subnet, const Uint128* hosts) {
  if (out.back() != '[') {
    out += ',';
  }
  const Range all = rangeOf(subnet);
  const Range usable = hostRange(subnet);
  out += '[';
  appendJson(out, textOf(appendPrefix, subnet));
  for (const Address& end : {all.first, all.last, usable.first, usable.last}) {
    out += ',';
    appendJson(out, textOf(appendAddress, end));
  }
  out += ',';
  appendJson(out, textOf(appendRangeSize, all));
  out += ',';
  appendJson(out, textOf(appendRangeSize, usable));
  if (hosts != nullptr) {
    out += ',';
    appendJson(out, textOf(appendDecimal, *hosts));
  }
  out += ']';
}

}  // namespace
}  // namespace ipconv

// A prefix cut as `ipconv split` cuts it, `way` a SplitWay and `value` its
// LENGTH, number of parts or host counts: {"count":DECIMAL,"length":N,
// "first":DECIMAL,"rows":[[subnet, first, last, first host, last host,
// addresses, hosts(, planned for)], ...]}, at most `limit` rows from row
// `first` (a decimal text, as an IPv6 prefix has more subnets than a
// double counts exactly), or a refusal with "of":"prefix" or "value" for
// the text refused. A plan for host counts has no "length".
IPCONV_EXPORT const char* ipconv_split(int way, const char* value, std::size_t valueSize,
                                       const char* first, std::size_t firstSize, std::size_t limit,
                                       const char* text, std::size_t size) {
  const Trimmed input = trimmedWithOffset(viewOf(text, size));
  const Result<Prefix> read = readPrefix(input.value);
  if (!read) {
    refused(read.refusal(), input.offset);
    answer.insert(answer.size() - 1, R"(,"of":"prefix")");
    return answer.c_str();
  }
  const Prefix prefix{read.value().network(), read.value().length};
  const Trimmed asked = trimmedWithOffset(viewOf(value, valueSize));
  const auto refusedValue = [&asked](const Refusal& refusal) {
    refused(refusal, asked.offset);
    answer.insert(answer.size() - 1, R"(,"of":"value")");
    return answer.c_str();
  };
  if (static_cast<SplitWay>(way) == SplitWay::kHosts) {
    const Result<std::vector<Uint128>> hosts = readHostCounts(asked.value);
    if (!hosts) {
      return refusedValue(hosts.refusal());
    }
    const SubnetPlan plan = planSubnets(prefix, hosts.value());
    if (!plan.fits()) {
      std::string reason;
      appendPlanShortfall(reason, prefix, plan);
      answer = "{\"error\":";
      appendJson(answer, reason);
      answer += R"(,"at":0,"offset":0,"of":"value"})";
      return answer.c_str();
    }
    answer = R"({"count":")";
    appendNumber(answer, plan.subnets.size());
    answer += R"(","first":"0","rows":[)";
    for (const PlacedSubnet& subnet : plan.subnets) {
      appendSplitRow(answer, subnet.prefix, &subnet.hosts);
    }
    answer += "]}";
    return answer.c_str();
  }
  const Result<int> length = static_cast<SplitWay>(way) == SplitWay::kParts
                                 ? readPartsLength(asked.value, prefix)
                                 : readSubnetLength(asked.value, prefix);
  if (!length) {
    return refusedValue(length.refusal());
  }
  const int width = prefix.address.width();
  const int extra = length.value() - prefix.length;
  // One less than the number of subnets, which is 2^128 itself for ::/0
  // cut into /128s, too large for the type: that one is written as text.
  const Uint128 lastRow = hostMask(128, 128 - extra);
  const Result<Uint128> from = readNumber(trimmed(viewOf(first, firstSize)), 128);
  const Uint128 start = from && from.value() <= lastRow ? from.value() : 0;
  answer = R"({"count":")";
  if (extra >= 128) {
    answer += "340282366920938463463374607431768211456";
  } else {
    appendDecimal(answer, lastRow + 1);
  }
  answer += R"(","length":)";
  appendNumber(answer, static_cast<std::size_t>(length.value()));
  answer += R"(,"first":")";
  appendDecimal(answer, start);
  answer += R"(","rows":[)";
  const auto step = static_cast<unsigned>(width - length.value());
  Address network = prefix.network();
  network.bits += step >= 128 ? 0 : start << step;
  for (std::size_t row = 0; row < limit; ++row) {
    appendSplitRow(answer, Prefix{network, length.value()}, nullptr);
    if (start + row == lastRow) {
      break;
    }
    network.bits += step >= 128 ? 0 : Uint128{1} << step;
  }
  answer += "]}";
  return answer.c_str();
}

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

// One list read: its set, merged, and for overlaps each entry (its index
// into `placed`) with its line and its text as written (a view into the
// page's buffer, which outlives the call). The lines are read as every
// list's are (list_lines.h).
struct ReadList {
  RangeSet set;
  std::vector<ListEntry> entries;
  std::vector<PlacedEntry> placed;
};

ReadList readList(std::string_view all, int list, bool keepEntries, ListErrors& errors) {
  ReadList read;
  forEachListLine(all, ListTags::kNone, [&](const ListLine& line, std::size_t number) {
    const Result<Range> range = readAddressRange(line.entry);
    if (!range) {
      errors.add(list, number, line.entry, range.refusal());
      return;
    }
    read.set.add(range.value());
    if (keepEntries) {
      read.entries.push_back({range.value(), read.placed.size()});
      read.placed.push_back({0, number, line.entry});
    }
  });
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

// The pairs' lines, as the command line writes them; `pairs` the number
// written, `stopped` whether more were left.
void appendOverlaps(std::string& out, const ReadList& list, std::size_t& pairs, bool& stopped) {
  forEachOverlap(
      list.entries, [&](const ListEntry& first, const ListEntry& second, Overlap overlap) {
        if (pairs == kOverlapsKept) {
          stopped = true;
          return false;
        }
        ++pairs;
        appendOverlapLine(out, list.placed[first.index], overlap, list.placed[second.index]);
        return true;
      });
}

}  // namespace
}  // namespace ipconv

// {"text":RESULT LINES,"refused":REFUSED LINE COUNT,"errors":[[list, line,
// value, message, position], ...],"pairs":N,"stopped":BOOL,
// "equal":BOOL,"answered":BOOL}: the first 100 refused lines only; "pairs" and "stopped"
// for overlaps, "equal" for diff. `code` is a ListOperation; `second` is
// read only by the operations of two lists. Whether an operation answers
// when a line is refused is the library's rule, as on the command line.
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
  const bool answered = errors.count == 0 || answersDespiteRefusals(operation);
  if (answered) {
    switch (operation) {
      case ListOperation::kAggregate:
        appendSet(lines, a.set, ranges);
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
  answer += ",\"answered\":";
  answer += answered ? "true" : "false";
  answer += '}';
  return answer.c_str();
}

// ---- Where an address is: a MaxMind DB file chosen in the page.
//
// The page reads the file into the module's memory (nothing leaves the
// page) and hands it over. libmaxminddb opens a database from a path, by
// open, fstat and mmap; in the page those calls are the ones below (the
// web build renames them in libmaxminddb's source), which give it the
// bytes in memory as the file, so that no file system is linked in and
// the file is held once.

namespace ipconv {
namespace {

std::unique_ptr<GeoDatabase> database;
ShowGeo geo;

// The file the page handed over, the module's malloc, owned here.
unsigned char* pageFile = nullptr;
std::size_t pageFileSize = 0;
constexpr int kPageFileDescriptor = 3;

}  // namespace
}  // namespace ipconv

extern "C" int ipconv_page_open(const char* /*path*/, int /*flags*/, ...) {
  if (ipconv::pageFile == nullptr) {
    errno = ENOENT;
    return -1;
  }
  return ipconv::kPageFileDescriptor;
}

extern "C" int ipconv_page_fstat(int /*fd*/, struct stat* status) {
  *status = {};
  status->st_size = static_cast<off_t>(ipconv::pageFileSize);
  return 0;
}

extern "C" void* ipconv_page_mmap(void* /*at*/, std::size_t /*size*/, int /*protection*/,
                                  int /*flags*/, int /*fd*/, off_t /*offset*/) {
  return ipconv::pageFile;
}

extern "C" int ipconv_page_munmap(void* /*at*/, std::size_t /*size*/) { return 0; }

extern "C" int ipconv_page_close(int /*fd*/) { return 0; }

// Opens the SIZE bytes at BYTES, which the page allocated with malloc and
// gives up: {"type":DATABASE TYPE,"ipVersion":4|6}, or {"error":WHY}, and
// then no database is in use.
IPCONV_EXPORT const char* ipconv_db_open(unsigned char* bytes, std::size_t size) {
  database.reset();
  geo.databases.clear();
  std::free(pageFile);
  pageFile = bytes;
  pageFileSize = size;
  GeoOpened opened = GeoDatabase::open("/database.mmdb");
  if (!opened.database) {
    std::free(pageFile);
    pageFile = nullptr;
    pageFileSize = 0;
  }
  if (!opened.database) {
    answer = "{\"error\":";
    // The path is the page's own; the file's name is the person's.
    std::string_view error = opened.error;
    if (error.rfind("/database.mmdb: ", 0) == 0) {
      error.remove_prefix(sizeof "/database.mmdb: " - 1);
    }
    appendJson(answer, error);
    answer += '}';
    return answer.c_str();
  }
  database = std::move(opened.database);
  geo.databases.push_back(database.get());
  answer = "{\"type\":";
  appendJson(answer, database->metadata().databaseType);
  answer += ",\"ipVersion\":";
  answer += std::to_string(database->metadata().ipVersion);
  answer += '}';
  return answer.c_str();
}

// ipconv_show's answer with what the database holds for the value after
// the rest, as show --db gives it; a look-up that met a broken part of the
// database adds {"fault":WHY}.
IPCONV_EXPORT const char* ipconv_show_db(const char* text, std::size_t size) {
  const Trimmed input = trimmedWithOffset(viewOf(text, size));
  std::vector<ShowGeoFault> faults;
  const auto fields = showFields(input.value, database ? &geo : nullptr, &faults);
  if (!fields) {
    return refused(fields.refusal(), input.offset);
  }
  startFieldsAnswer(fields.value());
  if (!faults.empty()) {
    answer += ",\"fault\":";
    appendJson(answer, faults.front().message);
  }
  answer += '}';
  return answer.c_str();
}

// The list box's "networks of a country": the database's networks of the
// countries listed (ISO codes, one a line or several with commas or
// blanks between them), aggregated, IPv4 first, in ipconv_list's answer.
IPCONV_EXPORT const char* ipconv_db_networks(const char* text, std::size_t size) {
  if (!database) {
    return refused(Refusal{"choose a database first", 0});
  }
  GeoSelection selection;
  std::string errors;
  std::size_t refusedLines = 0;
  std::size_t line = 0;
  std::string_view rest = viewOf(text, size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view row = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ++line;
    while (!row.empty()) {
      const std::size_t start = row.find_first_not_of(" \t\r,");
      if (start == std::string_view::npos) {
        break;
      }
      row.remove_prefix(start);
      const std::string_view code = row.substr(0, row.find_first_of(" \t\r,"));
      row.remove_prefix(code.size());
      const bool letters = code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
                           std::isalpha(static_cast<unsigned char>(code[1]));
      if (!letters) {
        if (refusedLines++ < 100) {
          errors += errors.empty() ? "[1," : ",[1,";
          appendNumber(errors, line);
          errors += ',';
          appendJson(errors, code);
          errors += R"x(,"not a two-letter country code (DE)",0])x";
        }
        continue;
      }
      std::string upper(code);
      for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      selection.countries.push_back(upper);
    }
  }
  std::string list;
  if (refusedLines == 0) {
    const GeoNetworks networks = selectNetworks(*database, selection);
    if (!networks.fault.empty()) {
      return refused(Refusal{networks.fault.c_str(), 0});
    }
    networks.set.forEachPrefix([&list](const Prefix& prefix) {
      appendPrefix(list, prefix);
      list += '\n';
    });
  }
  answer = "{\"text\":";
  appendJson(answer, list);
  answer += ",\"refused\":";
  appendNumber(answer, refusedLines);
  // A list less a refused code would be another list's networks.
  answer += ",\"answered\":";
  answer += refusedLines == 0 ? "true" : "false";
  answer += ",\"errors\":[";
  answer += errors;
  answer += "]}";
  return answer.c_str();
}
