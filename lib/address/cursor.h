// Where a reading stands in the text it reads. Every reader of a part of a
// text (a byte of a dotted quad, the address before a '/', the length
// after it) walks the one cursor over the whole text, so that a refusal
// takes its position from where the cursor stands and needs no sum to be
// placed in the whole.
#ifndef IPCONV_ADDRESS_CURSOR_H
#define IPCONV_ADDRESS_CURSOR_H

#include <cstddef>
#include <string_view>

#include "address/result.h"

namespace ipconv {

// Pointers rather than offsets: a reading loop then keeps two of them in
// registers (where it stands, where its part ends), where offsets would
// want the text's start as well, and the readers run out of registers.
class Cursor {
 public:
  explicit Cursor(std::string_view text)
      : start_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}

  // The same text, the part from here up to `end` (an offset in the whole
  // text, not before here): a reader of that part reads to its end as if
  // it were the end of the text.
  [[nodiscard]] Cursor upTo(std::size_t end) const {
    Cursor part = *this;
    part.end_ = start_ + end;
    return part;
  }

  // Goes on from where the reading of a part made with upTo() stopped.
  void moveTo(const Cursor& part) { at_ = part.at_; }

  [[nodiscard]] bool atEnd() const { return at_ == end_; }
  [[nodiscard]] std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }

  // Only before the end.
  [[nodiscard]] char peek() const { return *at_; }
  [[nodiscard]] char peekAt(std::size_t ahead) const { return at_[ahead]; }
  [[nodiscard]] bool peekIs(char c) const { return at_ != end_ && *at_ == c; }
  char take() { return *at_++; }
  bool takeIf(char c) {
    if (!peekIs(c)) {
      return false;
    }
    ++at_;
    return true;
  }
  // A leading "0x" or "0X", as the hex readers mark their digits.
  bool takeHexMark() {
    if (end_ - at_ < 2 || at_[0] != '0' || (at_[1] != 'x' && at_[1] != 'X')) {
      return false;
    }
    at_ += 2;
    return true;
  }
  void skip(std::size_t count) { at_ += count; }
  void skipToEnd() { at_ = end_; }

  // The offset of the first `c` from here on, or the end.
  [[nodiscard]] std::size_t find(char c) const {
    const std::size_t found = std::string_view(at_, left()).find(c);
    return found == std::string_view::npos ? end() : offset() + found;
  }

  // The text from where `start` stood up to here.
  [[nodiscard]] std::string_view since(const Cursor& start) const {
    return {start.at_, static_cast<std::size_t>(at_ - start.at_)};
  }

  // Where it stands: an offset into the whole text, and the 1-based
  // position a refusal names, one past the end at the end.
  [[nodiscard]] std::size_t offset() const { return static_cast<std::size_t>(at_ - start_); }
  [[nodiscard]] std::size_t position() const { return offset() + 1; }
  [[nodiscard]] std::size_t end() const { return static_cast<std::size_t>(end_ - start_); }

  // The character at a 1-based position, up to the end of this part.
  [[nodiscard]] char at(std::size_t position) const { return start_[position - 1]; }

  // A refusal of what stands here.
  [[nodiscard]] Refusal refuse(std::string_view message) const { return {message, position()}; }

 private:
  const char* start_;  // the whole text's
  const char* at_;
  const char* end_;  // this part's
};

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_CURSOR_H
