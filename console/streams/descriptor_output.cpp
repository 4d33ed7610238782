#include "streams/descriptor_output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ipconv {

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// What is still held at the end goes out as the file buffer's would; a
// failure here has no one left to tell.
DescriptorOutput::~DescriptorOutput() { drain(); }

bool DescriptorOutput::writeAll(const char_type* from, std::size_t count) const {
  while (count > 0) {
#ifdef _WIN32
    const int wrote =
        _write(descriptor_, from, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
#else
    const ssize_t wrote = ::write(descriptor_, from, count);
#endif
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    from += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return true;
}

bool DescriptorOutput::drain() {
  const auto held = static_cast<std::size_t>(pptr() - pbase());
  // Whatever the outcome, what was held is not tried again: a write that
  // failed once would only fail again, or write a piece twice.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return held == 0 || writeAll(buffer_.data(), held);
}

int DescriptorOutput::sync() { return drain() ? 0 : -1; }

DescriptorOutput::int_type DescriptorOutput::overflow(int_type byte) {
  if (!drain()) {
    return traits_type::eof();
  }
  if (traits_type::eq_int_type(byte, traits_type::eof())) {
    return traits_type::not_eof(byte);
  }
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

std::streamsize DescriptorOutput::xsputn(const char_type* from, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), from, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // A piece larger than the room left: what is held goes first, then the
  // piece itself in one call, without a copy.
  if (!drain() || !writeAll(from, size)) {
    return 0;
  }
  return count;
}

}  // namespace ipconv
