#include "streams/output_buffer.h"

#include <cerrno>

#include "streams/stream_failure.h"

namespace ipconv {

OutputBuffer::OutputBuffer(std::ostream& stream, bool lineByLine)
    : stream_(stream), lineByLine_(lineByLine) {
  // A block and the lines that fill it past its end.
  text_.reserve(kBlock + kBlock / 4);
}

bool OutputBuffer::write(std::string_view more) {
  if (failed_) {
    text_.clear();
    return false;
  }
  std::streambuf* const target = stream_.rdbuf();
  const auto size = static_cast<std::streamsize>(text_.size());
  const auto moreSize = static_cast<std::streamsize>(more.size());
  errno = 0;
  const bool written =
      target != nullptr && (size == 0 || target->sputn(text_.data(), size) == size) &&
      (moreSize == 0 || target->sputn(more.data(), moreSize) == moreSize) && target->pubsync() == 0;
  text_.clear();
  if (!written) {
    // Right away, before any other call can change what the failed one left.
    error_ = errno;
    readerGone_ = lastWriteFoundNoReader(error_);
    failed_ = true;
    stream_.setstate(std::ios_base::badbit);
  }
  return written;
}

}  // namespace ipconv
