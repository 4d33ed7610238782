// The lines of an input stream, read in large blocks and found with
// memchr, in memory that does not grow with the input: at most
// kLongestLine bytes of a line are ever held. A longer line is reported as
// too long when that many bytes of it have come, and the rest of it is
// read past without being kept, so even a line that never ends costs no
// more than a short one.
#ifndef IPCONV_CONSOLE_STREAMS_LINE_READER_H
#define IPCONV_CONSOLE_STREAMS_LINE_READER_H

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string_view>
#include <vector>

namespace ipconv {

class LineReader {
 public:
  // The longest line that is read as a value, its newline not counted: far
  // more than any value with any blanks around it, and little memory.
  static constexpr std::size_t kLongestLine = std::size_t{64} << 10U;

  enum class Next {
    kLine,     // line() holds the line, without its newline
    kTooLong,  // a line longer than kLongestLine
    kEnd,      // no more lines
    kFailed,   // the stream could not be read; error() says why
  };

  // `beforeWaiting` is called before each read that may wait for input
  // (one that the stream cannot answer from what it holds), so that what
  // is pending can go out to a reader that waits for it before it sends
  // more.
  explicit LineReader(std::istream& in, std::function<void()> beforeWaiting = {});

  // The next line. A last line without a newline is a line; one that a
  // read failure cut short is not, and kFailed comes instead.
  Next next();

  // Every whole line held, rather than one: kLine when lines() holds one
  // or more, each with its newline but for the input's last line when it
  // has none, and none longer than kLongestLine; for a reader that splits
  // lines itself. The other answers are next()'s.
  Next nextLines();

  // Valid until the next call of next() or nextLines().
  [[nodiscard]] std::string_view line() const { return line_; }
  [[nodiscard]] std::string_view lines() const { return line_; }

  // The errno of the failed read, or 0 when it is not known.
  [[nodiscard]] int error() const { return error_; }

 private:
  // next(), or with kEveryLine nextLines().
  template <bool kEveryLine>
  Next take();
  // When no newline is held from begin_ on: what to answer, or nullopt
  // after a read for more.
  std::optional<Next> withoutNewline();
  void fill();

  std::istream& in_;
  std::function<void()> beforeWaiting_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the unread part of buffer_ is [begin_, end_)
  std::size_t end_ = 0;
  bool skipping_ = false;  // in the rest of a line that was too long
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::string_view line_;
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_STREAMS_LINE_READER_H
