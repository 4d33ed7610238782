// A conversion's result as one comparable text: its value written out,
// "Error: " and the message of an invalid input, or "out of range: " and the
// message of a number that no address has. Tables of cases, the dialogue
// model and the fuzzers compare these texts, so that a refusal of the
// wrong kind or with another message shows as plainly as a wrong value.
#ifndef IPCONV_TESTS_SUPPORT_OUTCOME_H
#define IPCONV_TESTS_SUPPORT_OUTCOME_H

#include <cstdint>
#include <string>

#include "address/address.h"
#include "address/result.h"
#include "support/menu_conversions.h"

namespace ipconv::test {

inline std::string refusalText(const Refusal& refusal) {
  return (isOutOfRange(refusal) ? "out of range: " : "Error: ") + std::string(refusal.message);
}

inline std::string valueText(const std::string& value) { return value; }
inline std::string valueText(std::uint32_t value) { return std::to_string(value); }
inline std::string valueText(const Uint128& value) { return decimalText(value); }
inline std::string valueText(const Ipv6Groups& groups) { return fullIpv6Text(groups); }

template <typename T>
std::string outcome(const Result<T>& result) {
  return result ? valueText(result.value()) : refusalText(result.refusal());
}

// `write` applied to the value of `result`, or its refusal passed on: the
// entries that read a number and then write it.
template <typename T, typename Write>
auto andThen(const Result<T>& result, Write write) -> Result<decltype(write(result.value()))> {
  if (!result) {
    return result.refusal();
  }
  return write(result.value());
}

}  // namespace ipconv::test

#endif  // IPCONV_TESTS_SUPPORT_OUTCOME_H
