// What a conversion gives back: its value, or a refusal of the input.
//
// A refused text is the ordinary outcome of user input, so it travels as a
// value rather than an exception: the caller looks, prints, and moves on.
#ifndef IPCONV_CONVERT_RESULT_H
#define IPCONV_CONVERT_RESULT_H

#include <cassert>
#include <string_view>
#include <utility>
#include <variant>

namespace ipconv {

enum class RefusalKind {
  kInvalid,     // not a text of the expected form
  kOutOfRange,  // a well-formed number that no address has (entries 6 and 8)
};

// Why an input was refused. The message is exactly what the console shows
// after "Error: "; it always points at a string literal, so a refusal costs
// no allocation and never dangles.
struct Refusal {
  std::string_view message;
  RefusalKind kind = RefusalKind::kInvalid;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // Implicit both ways, so that a conversion can `return value;` or
  // `return Refusal{...};` as it finds out which it is.
  // cppcheck-suppress noExplicitConstructor
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  // cppcheck-suppress [noExplicitConstructor, passedByValue] ; a view and a kind: cheap to copy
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

#endif  // IPCONV_CONVERT_RESULT_H
