// Standard output for the menu: a stream buffer over a file descriptor
// that collects what is written and hands it to write(2) (_write on
// Windows) when the stream is flushed or its buffer is full.
//
// The menu flushes every line and every prompt, so most of its run is
// spent passing small pieces through a stream buffer. The C++ library's
// file buffer takes each piece through its code conversion and its
// stdio-like layers before the system call; this one copies it and, at a
// flush, makes the call, which is all the menu needs of it.
#ifndef IPCONV_CONSOLE_STREAMS_DESCRIPTOR_OUTPUT_H
#define IPCONV_CONSOLE_STREAMS_DESCRIPTOR_OUTPUT_H

#include <cstddef>
#include <ios>
#include <streambuf>
#include <vector>

namespace ipconv {

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  DescriptorOutput(DescriptorOutput&&) = delete;
  DescriptorOutput& operator=(DescriptorOutput&&) = delete;
  ~DescriptorOutput() override;

 protected:
  // Each fails (-1, eof, or a short count) when a write fails, with errno
  // left as the failing call set it; the stream then sets badbit.
  int sync() override;
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char_type* from, std::streamsize count) override;

 private:
  // Writes what is held; false when a write fails.
  bool drain();
  bool writeAll(const char_type* from, std::size_t count) const;

  static constexpr std::size_t kSize = std::size_t{64} << 10U;
  int descriptor_;
  // On the heap: the stream buffer is a local of main(), and a frame of
  // 64 KiB would need probing past the stack's guard page.
  std::vector<char_type> buffer_ = std::vector<char_type>(kSize);
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_STREAMS_DESCRIPTOR_OUTPUT_H
