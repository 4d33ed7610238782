// IPv4 texts: the dotted quad, read in one pass, and the eight hex digits
// of PXE file names. The menu reads dotted quads by the same rules and
// shows its own message for any refusal (menu/menu_reading.cpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address/cursor.h"
#include "address/cursor_reading.h"
#include "address/hex_digit.h"
#include "address/messages.h"
#include "address/standard_reading.h"

namespace ipconv {

// Refuses: "" (empty), "1.2.3" (too few bytes), "1.2.3.4.5" (too many),
// "1..2.3", "1.2.3." and "+1.2.3.4" (a digit expected), "1.2.3.0004"
// (four digits), "1.2.3.256" (above 255), "1,2.3.4" (a dot expected) and
// "1.2.3.4 " (anything after the fourth byte; "1.2.3.4:80" is said to be
// a port). It walks a cursor of its
// own, given back at the end: one that other code can see would be stored
// for every character read (a character may alias anything).
Result<Ipv4> readIpv4(Cursor& cursor) {
  Cursor walk = cursor;
  if (walk.atEnd()) {
    return Refusal{message::kEmpty};
  }
  std::uint32_t bits = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      if (walk.atEnd()) {
        return walk.refuse(message::kTooFewBytes);
      }
      if (!walk.takeIf('.')) {
        return walk.refuse(message::kExpectedDot);
      }
    }
    const Cursor start = walk;
    unsigned byte = 0;
    unsigned digits = 0;
    for (; !walk.atEnd() && walk.peek() >= '0' && walk.peek() <= '9'; ++digits) {
      if (digits == 3) {
        return walk.refuse(message::kByteTooLong);
      }
      byte = byte * 10 + static_cast<unsigned>(walk.take() - '0');
    }
    if (digits == 0) {
      return walk.refuse(message::kExpectedDigit);
    }
    if (byte > 255) {
      return start.refuse(message::kByteAbove255[part]);
    }
    bits = (bits << 8U) | byte;
  }
  if (!walk.atEnd()) {
    if (atPort(walk)) {
      return walk.refuse(message::kPortAfter);
    }
    return walk.refuse(walk.peek() == '.' ? message::kTooManyBytes : message::kUnexpected);
  }
  cursor.moveTo(walk);
  return Ipv4{bits};
}

bool atPort(const Cursor& cursor) {
  if (cursor.atEnd() || cursor.peek() != ':') {
    return false;
  }
  const std::size_t digits = cursor.left() - 1;
  if (digits < 1 || digits > 5) {
    return false;
  }
  for (std::size_t i = 1; i <= digits; ++i) {
    if (cursor.peekAt(i) < '0' || cursor.peekAt(i) > '9') {
      return false;
    }
  }
  return true;
}

Result<Ipv4> readIpv4(std::string_view text) {
  Cursor cursor(text);
  return readIpv4(cursor);
}

// As readBinary, the length is judged first: "C0A801" and "192.168.1.1"
// are no such text, whatever their characters. Then the digits' own
// faults, at their place in the text, "0x" included.
Result<Ipv4> readIpv4Hex(std::string_view text) {
  if (text.empty()) {
    return Refusal{message::kEmpty};
  }
  Cursor cursor(text);
  if (cursor.takeHexMark()) {
    if (cursor.atEnd()) {
      return cursor.refuse(message::kNoHexDigits);
    }
  }
  if (cursor.left() != 8) {
    return Refusal{message::kNot8HexDigits};
  }
  std::uint32_t bits = 0;
  for (; !cursor.atEnd(); cursor.skip(1)) {
    const unsigned digit = hexDigitValue(cursor.peek());
    if (digit >= 16) {
      return cursor.refuse(message::kNotHexDigit);
    }
    bits = (bits << 4U) | digit;
  }
  return Ipv4{bits};
}

}  // namespace ipconv
