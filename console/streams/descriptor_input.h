// Standard input for the command line: a stream buffer over a file
// descriptor that makes one read(2) call (_read on Windows) per request
// and hands back whatever that call gives.
//
// The C++ library's own file buffer keeps calling read(2) until a large
// request is filled, so a line typed at a terminal, or one that comes
// through a pipe from a program that waits for its answer, would not be
// answered until a whole block had come. One call per request answers
// those at once and still reads a file in blocks as large as asked for.
#ifndef IPCONV_CONSOLE_STREAMS_DESCRIPTOR_INPUT_H
#define IPCONV_CONSOLE_STREAMS_DESCRIPTOR_INPUT_H

#include <ios>
#include <streambuf>

namespace ipconv {

class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}

 protected:
  // A failed read throws std::ios_base::failure whose code() holds errno
  // (generic category), as the library's file buffer does.
  std::streamsize xsgetn(char_type* into, std::streamsize count) override;
  int_type underflow() override;

 private:
  std::streamsize readOnce(char_type* into, std::streamsize count) const;

  int descriptor_;
  char_type byte_ = 0;  // the get area of a read through underflow()
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_STREAMS_DESCRIPTOR_INPUT_H
