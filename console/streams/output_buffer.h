// Output collected in memory and handed to a stream buffer in large
// writes, or at once, line by line, where a person reads it (a terminal).
// A write that fails is remembered with its reason, and nothing more is
// written after it.
#ifndef IPCONV_CONSOLE_STREAMS_OUTPUT_BUFFER_H
#define IPCONV_CONSOLE_STREAMS_OUTPUT_BUFFER_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace ipconv {

class OutputBuffer {
 public:
  // How much is collected before it is written.
  static constexpr std::size_t kBlock = std::size_t{64} << 10U;

  OutputBuffer(std::ostream& stream, bool lineByLine);

  // Where whole lines are appended.
  std::string& text() { return text_; }
  [[nodiscard]] bool empty() const { return text_.empty(); }

  // Whether what text() holds should be written now: its reader waits for
  // each line, or a block is full.
  [[nodiscard]] bool due() const { return lineByLine_ || text_.size() >= kBlock; }
  // How many bytes may be appended before it is due: 0 when it is.
  [[nodiscard]] std::size_t room() const {
    return lineByLine_ || text_.size() >= kBlock ? 0 : kBlock - text_.size();
  }

  // Writes what text() holds, and then `more` as if it had been appended
  // to it, then has the stream buffer pass on what it keeps. False once
  // any write has failed.
  bool write(std::string_view more = {});

  // Drops what text() holds, unwritten.
  void discard() { text_.clear(); }

  [[nodiscard]] bool failed() const { return failed_; }
  // The errno of the failed write, or 0 when it is not known.
  [[nodiscard]] int error() const { return error_; }
  // Whether the failed write found that the reader had gone (a closed pipe).
  [[nodiscard]] bool readerGone() const { return readerGone_; }

 private:
  std::ostream& stream_;
  bool lineByLine_;
  bool failed_ = false;
  bool readerGone_ = false;
  int error_ = 0;
  std::string text_;
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_STREAMS_OUTPUT_BUFFER_H
