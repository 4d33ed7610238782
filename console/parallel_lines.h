// The lines of a regular file worked by several threads: the file is cut
// at line ends into blocks, each block is worked by whichever thread is
// free, and the results are taken in the order of the blocks on the
// thread that called, so that what comes out is what one thread gives.
//
// Only files are read this way: a pipe's or a terminal's reader may wait
// for each answer, and a block would keep it waiting.
#ifndef IPCONV_CONSOLE_PARALLEL_LINES_H
#define IPCONV_CONSOLE_PARALLEL_LINES_H

#include <cstddef>
#include <string_view>

namespace ipconv {

// The bytes of input in a block, unless IPCONV_TEST_BLOCK_SIZE asks for
// another size (tests make small inputs cross many blocks with it).
inline constexpr std::size_t kPartBlock = std::size_t{1} << 20U;
std::size_t partBlockSize(std::size_t usual);

// The threads this process may run on: its CPU affinity where the system
// tells it, else the hardware's count; at least 1.
unsigned availableThreads();

// Whether `descriptor` is open on a regular file, whose reads never wait
// for a writer.
bool isRegularFile(int descriptor);

class LineReader;

class BlockWork {
 public:
  BlockWork() = default;
  BlockWork(const BlockWork&) = delete;
  BlockWork& operator=(const BlockWork&) = delete;
  BlockWork(BlockWork&&) = delete;
  BlockWork& operator=(BlockWork&&) = delete;
  virtual ~BlockWork() = default;

  // In a worker thread: the lines of block `slot`, as `lines` reads them,
  // the first of them line `firstNumber`. Two calls at once never share a
  // slot. False when a read failed (lines.error() says why).
  virtual bool work(std::size_t slot, LineReader& lines, std::size_t firstNumber) = 0;
  // Whether what work() left in `slot` says a line's number: a block's
  // first number is known only once the blocks before it are read, so
  // such a block, worked from a guess, is worked again (after clear()).
  [[nodiscard]] virtual bool saysNumbers(std::size_t slot) const = 0;
  // In work(): where one thread reading the whole file would read on, and
  // first write what it has.
  virtual void readPoint(std::size_t slot) = 0;
  virtual void clear(std::size_t slot) = 0;
  // On the calling thread, the blocks in input order: takes what work()
  // left in `slot`. False to stop reading.
  virtual bool take(std::size_t slot) = 0;
};

struct BlocksEnd {
  bool stopped = false;  // take() asked no more
  bool failed = false;   // a read failed; `error` is its errno, or 0
  int error = 0;
};

// Reads `descriptor` from where it stands to its end in blocks of about
// `blockSize` bytes, `threads` threads working them, with up to `slots`
// blocks in flight (slots 0 to slots - 1). A thread reads its block in
// pieces as one thread reads a file, so memory is bounded by what is made
// of the blocks in flight.
BlocksEnd workBlocks(int descriptor, unsigned threads, std::size_t slots, std::size_t blockSize,
                     BlockWork& work);

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_PARALLEL_LINES_H
