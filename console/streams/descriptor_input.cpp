/*
 * Two read paths share a one-byte get area: xsgetn() reads straight into the caller's memory,
 * while underflow() keeps one byte that a later xsgetn() must hand over first.
 */
#include "streams/descriptor_input.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ipconv {

std::streamsize DescriptorInput::readOnce(char_type* into, std::streamsize count) const {
  for (;;) {
#ifdef _WIN32
    // _read returns an int, so a larger count could not be reported back.
    const int got =
        _read(descriptor_, into, static_cast<unsigned>(std::min<std::streamsize>(count, INT_MAX)));
#else
    const ssize_t got = ::read(descriptor_, into, static_cast<std::size_t>(count));
#endif
    if (got >= 0) {
      return static_cast<std::streamsize>(got);
    }
    // A signal that interrupts the call before any data came is no failure: ask again.
    if (errno != EINTR) {
      throw std::ios_base::failure("read error", std::error_code(errno, std::generic_category()));
    }
  }
}

std::streamsize DescriptorInput::xsgetn(char_type* into, std::streamsize count) {
  if (count <= 0) {
    return 0;
  }
  // A byte that underflow() read comes first, alone: asking for more could
  // wait for input that the caller does not need yet.
  if (gptr() < egptr()) {
    *into = *gptr();
    gbump(1);
    return 1;
  }
  // May be short: 5 bytes ready of 4096 asked for return 5, and 0 means end of input.
  return readOnce(into, count);
}

DescriptorInput::int_type DescriptorInput::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (readOnce(&byte_, 1) == 0) {
    return traits_type::eof();
  }
  setg(&byte_, &byte_, &byte_ + 1);
  return traits_type::to_int_type(byte_);
}

}  // namespace ipconv
