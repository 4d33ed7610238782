/*
 * Turns one decoded database value into text. valueText tries the scalar writer first, which
 * appends nothing for a map or an array; those are then fetched as a flat list of nodes and
 * written recursively as JSON. One scalar writer serves both forms, with a flag that adds quotes
 * and turns non-finite numbers into null. Strings go through cleanText before either form, so map
 * keys and nested strings are cleaned too.
 */
#include "geo/text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>

#include "address/address.h"

namespace ipconv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t sequenceLength(std::string_view bytes) {
  // Plain char may be signed, so the comparisons below need the byte as unsigned. The caller
  // passes at least one byte.
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (lead < 0x80U) {
    return 1;
  }
  // C0 and C1 are left out because they could only start overlong forms, and leads above F4
  // because their code points would pass U+10FFFF.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) {
    return 0;
  }
  // The shifted mask keeps the lead's payload bits: 0x0F for length 3. E2 82 AC gives 0x2, then
  // 0x82, then 0x20AC, the euro sign.
  std::uint32_t code = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) {
      return 0;
    }
    code = (code << 6U) | (byte(i) & 0x3FU);
  }
  // The lead alone doesn't rule these out: E0 80 80 decodes to 0, below the 0x800 that three bytes
  // are for, ED A0 80 to the surrogate D800, and F4 90 80 80 to 0x110000.
  if (code < lowest || code > 0x10FFFFU || (code >= 0xD800U && code <= 0xDFFFU)) {
    return 0;
  }
  return length;
}

// Bytes from 0x80 up are copied as they are, so the result is valid JSON only if the text is
// already valid UTF-8.
void appendJsonString(std::string& out, std::string_view text) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20U) {
      out += "\\u00";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    } else {
      out += c;
    }
  }
  out += '"';
}

template <typename Number>
void appendNumber(std::string& out, Number value) {
  // There is room to spare: a 64-bit integer takes at most 20 characters and a shortest double 24.
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error == std::errc{}) {
    out.append(buffer.data(), end);
  }
}

// A floating-point number in the fewest digits that read back as it.
// libc++ before LLVM 17 (emscripten's, for the page) has no floating-point
// to_chars: there, the fewest significant digits that strtod or strtof
// reads back as the same value, in the C locale's %g form, which is
// to_chars' own form for all but very large or small exponents.
template <typename Number>
void appendShortest(std::string& out, Number value) {
#if defined(__cpp_lib_to_chars)
  appendNumber(out, value);
#else
  std::ostringstream text;
  text.imbue(std::locale::classic());
  // max_digits10 is 9 for a float and 17 for a double, enough for any finite value to read back,
  // so the last round's text is exact even if no shorter one was. 0.1 stops at one digit.
  for (int digits = 1; digits <= std::numeric_limits<Number>::max_digits10; ++digits) {
    text.str("");
    text.precision(digits);
    text << value;
    const std::string written = text.str();
    const Number read = sizeof(Number) == sizeof(float)
                            ? static_cast<Number>(std::strtof(written.c_str(), nullptr))
                            : static_cast<Number>(std::strtod(written.c_str(), nullptr));
    if (read == value) {
      break;
    }
  }
  out += text.str();
#endif
}

void appendFloating(std::string& out, double value, bool json, bool single) {
  // JSON has no NaN or infinity, so both become null there; plain text keeps them apart.
  if (std::isnan(value) || std::isinf(value)) {
    out += json ? "null" : (std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf"));
    return;
  }
  if (single) {
    // Narrowed back to float so that the shortest form is a float's: 0.1f gives 0.1, where its
    // double would give 0.10000000149011612.
    appendShortest(out, static_cast<float>(value));
  } else {
    appendShortest(out, value);
  }
}

void appendUint128(std::string& out, const MMDB_entry_data_s& data) {
#if MMDB_UINT128_IS_BYTE_ARRAY
  // The array holds the most significant byte first, so each step moves the earlier bytes up by
  // eight bits.
  Uint128 value = 0;
  for (const std::uint8_t byte : data.uint128) {
    value = (value << 8U) | byte;
  }
#else
  const Uint128 value = data.uint128;
#endif
  // The digit loop below writes nothing for zero.
  if (value == 0) {
    out += '0';
    return;
  }
  // The largest value, 2^128 - 1, has 39 digits. They are found from the last to the first, so the
  // second loop reads them backwards.
  std::array<char, 40> digits{};
  std::size_t count = 0;
  for (Uint128 rest = value; rest != 0; rest /= 10U) {
    digits[count++] = static_cast<char>('0' + static_cast<int>(rest % 10U));
  }
  while (count > 0) {
    out += digits[--count];
  }
}

// A scalar, as text or as JSON. False for a map or an array.
bool appendScalar(std::string& out, const MMDB_entry_data_s& data, bool json) {
  switch (data.type) {
    case MMDB_DATA_TYPE_UTF8_STRING: {
      // The string is taken by its length, as the library doesn't end it with a null byte.
      const std::string clean = cleanText(std::string_view(data.utf8_string, data.data_size));
      if (json) {
        appendJsonString(out, clean);
      } else {
        out += clean;
      }
      return true;
    }
    case MMDB_DATA_TYPE_DOUBLE:
      appendFloating(out, data.double_value, json, false);
      return true;
    case MMDB_DATA_TYPE_FLOAT:
      appendFloating(out, static_cast<double>(data.float_value), json, true);
      return true;
    case MMDB_DATA_TYPE_UINT16:
      appendNumber(out, data.uint16);
      return true;
    case MMDB_DATA_TYPE_UINT32:
      appendNumber(out, data.uint32);
      return true;
    case MMDB_DATA_TYPE_INT32:
      appendNumber(out, data.int32);
      return true;
    case MMDB_DATA_TYPE_UINT64:
      appendNumber(out, data.uint64);
      return true;
    case MMDB_DATA_TYPE_UINT128:
      appendUint128(out, data);
      return true;
    case MMDB_DATA_TYPE_BOOLEAN:
      out += data.boolean ? "true" : "false";
      return true;
    case MMDB_DATA_TYPE_BYTES: {
      static constexpr std::string_view kHex = "0123456789abcdef";
      out += json ? "\"" : "";
      for (std::uint32_t i = 0; i < data.data_size; ++i) {
        out += kHex[data.bytes[i] >> 4U];
        out += kHex[data.bytes[i] & 0xFU];
      }
      out += json ? "\"" : "";
      return true;
    }
    default:
      return false;
  }
}

// The value at `node` as JSON; returns the node after it, or null with
// `fault` set where the list ends early or holds what a value cannot be.
const MMDB_entry_data_list_s* appendJson(std::string& out, const MMDB_entry_data_list_s* node,
                                         std::string& fault) {
  if (node == nullptr) {
    fault = "the data section is broken: a map or an array ends early";
    return nullptr;
  }
  const MMDB_entry_data_s& data = node->entry_data;
  if (data.type == MMDB_DATA_TYPE_MAP || data.type == MMDB_DATA_TYPE_ARRAY) {
    const bool map = data.type == MMDB_DATA_TYPE_MAP;
    out += map ? '{' : '[';
    // Nodes lie in reading order, and data_size counts a map's pairs or an array's elements.
    // {"a":[1,2]} is a map of 1, "a", an array of 2, 1, 2; each call returns the node after its
    // whole value, which is where the next key or element starts.
    const MMDB_entry_data_list_s* next = node->next;
    for (std::uint32_t i = 0; i < data.data_size; ++i) {
      out += i == 0 ? "" : ",";
      if (map) {
        if (next == nullptr || next->entry_data.type != MMDB_DATA_TYPE_UTF8_STRING) {
          fault = "the data section is broken: a map's key is not a string";
          return nullptr;
        }
        appendScalar(out, next->entry_data, true);
        out += ':';
        next = next->next;
      }
      next = appendJson(out, next, fault);
      // Null alone is no failure: the last value of the list also returns it. Only a fault tells
      // the two apart, so the fault must be empty when the outermost call begins.
      if (next == nullptr && !fault.empty()) {
        return nullptr;
      }
    }
    out += map ? '}' : ']';
    return next;
  }
  if (!appendScalar(out, data, true)) {
    fault = "the data section is broken: a value of unknown type " + std::to_string(data.type);
    return nullptr;
  }
  return node->next;
}

struct FreeList {
  void operator()(MMDB_entry_data_list_s* list) const { MMDB_free_entry_data_list(list); }
};

}  // namespace

std::string cleanText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = sequenceLength(bytes);
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // A bad sequence gives up one byte only, so that decoding resumes at the next: E2 82 41
    // becomes two replacements and then "A".
    if (length == 0 || lead < 0x20U || lead == 0x7FU) {
      out += kReplacement;
      bytes.remove_prefix(1);
    } else {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return out;
}

bool valueText(const MMDB_s& mmdb, const MMDB_entry_data_s& data, std::string& text,
               std::string& fault) {
  text.clear();
  if (appendScalar(text, data, false)) {
    return true;
  }
  if (data.type != MMDB_DATA_TYPE_MAP && data.type != MMDB_DATA_TYPE_ARRAY) {
    fault = "the data section is broken: a value of unknown type " + std::to_string(data.type);
    return false;
  }
  // MMDB_get_entry_data_list takes a non-const entry but only reads the
  // database through it.
  MMDB_entry_s entry{const_cast<MMDB_s*>(&mmdb), data.offset};
  MMDB_entry_data_list_s* raw = nullptr;
  const int status = MMDB_get_entry_data_list(&entry, &raw);
  // Owns the list before the status is looked at, so that each return below frees it.
  const std::unique_ptr<MMDB_entry_data_list_s, FreeList> list(raw);
  if (status != MMDB_SUCCESS) {
    fault = MMDB_strerror(status);
    return false;
  }
  // A message left from an earlier call would make appendJson take the normal end of the list for
  // a fault. When it does fail, text keeps the JSON written so far.
  fault.clear();
  appendJson(text, list.get(), fault);
  return fault.empty();
}

}  // namespace ipconv
