// Numbers and binary texts as the command line takes them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address/cursor.h"
#include "address/hex_digit.h"
#include "address/messages.h"
#include "address/standard_reading.h"

namespace ipconv {
namespace {

// The digits from the cursor to the end, in `radix` (10 or 16). Once the
// value is too large the rest is still read, so that a bad character is
// named wherever it stands ("99999999999x" is refused at the x). The
// cursor is its own copy, which the compiler keeps in registers: one the
// caller could see would be stored for every character read.
Result<Uint128> readDigits(Cursor cursor, unsigned radix, int width) {
  const Uint128 largest =
      width >= 128 ? kUint128Max : (Uint128{1} << static_cast<unsigned>(width)) - 1;
  // Divided once here: a 128-bit division is a library call, too dear
  // for every digit.
  const Uint128 limit = largest / radix;
  const auto lastDigit = static_cast<unsigned>(largest % radix);
  Uint128 value = 0;
  bool tooLarge = false;
  for (; !cursor.atEnd(); cursor.skip(1)) {
    const unsigned digit = hexDigitValue(cursor.peek());
    if (digit >= radix) {
      return cursor.refuse(radix == 16 ? message::kNotHexDigit : message::kNotDecimalDigit);
    }
    tooLarge = tooLarge || value > limit || (value == limit && digit > lastDigit);
    value = value * radix + digit;
  }
  if (tooLarge) {
    return Refusal{width >= 128 ? message::kAbove128Bits : message::kAbove32Bits};
  }
  return value;
}

}  // namespace

// Decimal digits, or "0x"/"0X" and hex digits; leading zeros are decimal
// ("010" is ten) and never make the number too large. Refuses: "" (empty),
// "0x" (no digit), "-1", "+5", "12abc", "3.5" and "1e5" (a character that
// is no digit, at its place), and a value wider than `width` bits.
Result<Uint128> readNumber(std::string_view text, int width) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  Cursor cursor(text);
  if (cursor.takeHexMark()) {
    if (cursor.atEnd()) {
      return cursor.refuse(message::kNoHexDigits);
    }
    return readDigits(cursor, 16, width);
  }
  return readDigits(cursor, 10, width);
}

// The length is judged first: a text of another length is no binary text
// of this width, whatever its characters.
Result<Uint128> readBinary(std::string_view text, int width) {
  if (text.size() != static_cast<std::size_t>(width)) {
    return Refusal{width == 32 ? message::kNot32Bits : message::kNot128Bits};
  }
  // 64 bits at a time: shifting each bit into 128 makes every step wait
  // for the one before it.
  Cursor cursor(text);
  Uint128 value = 0;
  while (!cursor.atEnd()) {
    const std::size_t bits = cursor.left() < 64 ? cursor.left() : 64;
    std::uint64_t word = 0;
    // `bits` is 1 to 64 here.
    // cppcheck-suppress knownConditionTrueFalse
    for (std::size_t i = 0; i < bits; ++i, cursor.skip(1)) {
      const char c = cursor.peek();
      if (c != '0' && c != '1') {
        return cursor.refuse(message::kNotBinaryDigit);
      }
      word = (word << 1U) | static_cast<unsigned>(c - '0');
    }
    value = (value << bits) | word;
  }
  return value;
}

}  // namespace ipconv
