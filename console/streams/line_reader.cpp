#include "streams/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace ipconv {
namespace {

// The most that one read asks for. Reads of this size cost few system
// calls; a read no larger also means that a run which stops early (after
// a failed write) leaves the rest of its input unread.
constexpr std::size_t kBlock = std::size_t{64} << 10U;

// The errno that a failed read left in its exception, or else in errno.
int errorOf(const std::ios_base::failure& failure, int saved) {
  const std::error_code& code = failure.code();
  if (code.category() == std::generic_category() || code.category() == std::system_category()) {
    return code.value();
  }
  return saved;
}

}  // namespace

// The buffer holds a line of kLongestLine bytes that a block ends in the
// middle of, and the next block after it.
LineReader::LineReader(std::istream& in, std::function<void()> beforeWaiting)
    : in_(in), beforeWaiting_(std::move(beforeWaiting)), buffer_(kLongestLine + kBlock) {}

// Every line after the first of what nextLines() hands over begins after
// a newline of the last read, so it is no longer than that read: only the
// first, whose start an earlier read brought, needs its length checked.
static_assert(kBlock <= LineReader::kLongestLine, "a line inside one read is never too long");

LineReader::Next LineReader::next() { return take<false>(); }

LineReader::Next LineReader::nextLines() { return take<true>(); }

template <bool kEveryLine>
LineReader::Next LineReader::take() {
  for (;;) {
    const char* const data = buffer_.data();
    const auto* const newline =
        static_cast<const char*>(std::memchr(data + begin_, '\n', end_ - begin_));
    if (newline == nullptr) {
      if (const std::optional<Next> answer = withoutNewline()) {
        return *answer;
      }
      continue;
    }
    const std::size_t start = begin_;
    const auto length = static_cast<std::size_t>(newline - data) - start;
    begin_ += length + 1;
    if (skipping_) {
      skipping_ = false;
      continue;
    }
    if (length > kLongestLine) {
      return Next::kTooLong;
    }
    if constexpr (kEveryLine) {
      // The last newline is near the end of what is held.
      std::size_t last = end_;
      while (data[last - 1] != '\n') {
        --last;
      }
      begin_ = last;
      line_ = std::string_view(data + start, last - start);
    } else {
      line_ = std::string_view(data + start, length);
    }
    return Next::kLine;
  }
}

std::optional<LineReader::Next> LineReader::withoutNewline() {
  if (skipping_) {
    begin_ = end_ = 0;
  } else if (end_ - begin_ > kLongestLine) {
    skipping_ = true;
    begin_ = end_ = 0;
    return Next::kTooLong;
  }
  if (failed_) {
    return Next::kFailed;
  }
  if (ended_) {
    skipping_ = false;
    if (begin_ == end_) {
      return Next::kEnd;
    }
    line_ = std::string_view(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_;
    return Next::kLine;
  }
  // The start of a line moves to the front, the next block goes after it.
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  fill();
  return std::nullopt;
}

void LineReader::fill() {
  std::streambuf* const source = in_.rdbuf();
  if (source == nullptr) {
    ended_ = true;
    return;
  }
  errno = 0;
  try {
    auto wanted = static_cast<std::streamsize>(std::min(kBlock, buffer_.size() - end_));
    // What a stream buffer holds already is taken alone, so that a read
    // that fails after it cannot take those bytes along with it.
    const std::streamsize ready = source->in_avail();
    if (ready > 0) {
      wanted = std::min(wanted, ready);
    } else if (ready == 0 && beforeWaiting_) {
      beforeWaiting_();
      errno = 0;  // a write's, not the read's
    }
    const std::streamsize got = ready < 0 ? 0 : source->sgetn(buffer_.data() + end_, wanted);
    if (got <= 0) {
      ended_ = true;
      in_.setstate(std::ios_base::eofbit);
    } else {
      end_ += static_cast<std::size_t>(got);
    }
  } catch (const std::ios_base::failure& failure) {
    error_ = errorOf(failure, errno);
    failed_ = true;
    in_.setstate(std::ios_base::badbit);
  }
}

}  // namespace ipconv
