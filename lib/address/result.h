// What a conversion gives back: its value, or a refusal of the input.
//
// A refused text is the ordinary outcome of user input, so it travels as a
// value rather than an exception: the caller looks, prints, and moves on.
#ifndef IPCONV_ADDRESS_RESULT_H
#define IPCONV_ADDRESS_RESULT_H

#include <cassert>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

namespace ipconv {

// Why an input was refused, and where. The message always points at a
// string literal (messages.h), so a refusal costs no allocation and never
// dangles. `position` is the 1-based character at which the reading found
// the fault, one past the end for a text that stops too soon, and 0 where
// the fault is the text as a whole.
struct Refusal {
  std::string_view message;
  std::size_t position = 0;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // Implicit both ways, so that a conversion can `return value;` or
  // `return Refusal{...};` as it finds out which it is.
  // cppcheck-suppress noExplicitConstructor
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  // cppcheck-suppress [noExplicitConstructor, passedByValue] ; a view and a number: cheap to copy
  Result(Refusal refusal) : state_(std::in_place_index<1>, refusal) {}  // NOLINT

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // Only after ok() said so.
  [[nodiscard]] const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&state_);
  }
  T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&state_));
  }

  // Only after ok() said not.
  [[nodiscard]] const Refusal& refusal() const {
    assert(!ok());
    return *std::get_if<1>(&state_);
  }

 private:
  std::variant<T, Refusal> state_;
};

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_RESULT_H
