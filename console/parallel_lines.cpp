#include "parallel_lines.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

#include "streams/line_reader.h"

namespace ipconv {
namespace {

// The newlines of `text`, counted in byte lanes that the compiler makes
// vector instructions of: a count a block costs little beside the work.
std::size_t newlinesIn(std::string_view text) {
  constexpr std::size_t kLanes = 32;
  constexpr std::size_t kRounds = 255;  // before a lane's byte could overflow
  std::size_t total = 0;
  const char* at = text.data();
  std::size_t left = text.size();
  while (left >= kLanes) {
    std::array<std::uint8_t, kLanes> lanes{};
    const std::size_t rounds = std::min(kRounds, left / kLanes);
    for (std::size_t round = 0; round < rounds; ++round) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        lanes[lane] = static_cast<std::uint8_t>(lanes[lane] + (at[lane] == '\n' ? 1 : 0));
      }
      at += kLanes;
    }
    left -= rounds * kLanes;
    for (const std::uint8_t lane : lanes) {
      total += lane;
    }
  }
  for (; left > 0; --left) {
    total += *at++ == '\n' ? 1U : 0U;
  }
  return total;
}

// pread(2), again after a signal: the bytes read, 0 at the end, or -1.
// Windows has no pread: a seek and a read, one thread at a time.
long long readAt(int descriptor, char* into, std::size_t count, std::uint64_t offset) {
#ifdef _WIN32
  static std::mutex seeking;
  const std::lock_guard<std::mutex> lock(seeking);
  if (_lseeki64(descriptor, static_cast<long long>(offset), SEEK_SET) < 0) {
    return -1;
  }
  return _read(descriptor, into, static_cast<unsigned>(std::min<std::size_t>(count, 1U << 30U)));
#else
  for (;;) {
    const ssize_t got = ::pread(descriptor, into, count, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) {
      return static_cast<long long>(got);
    }
  }
#endif
}

// A block of the file as a stream: the bytes [begin, end), from the byte
// before `begin` when there is one, so that the first line read is the
// end of a line that an earlier block has (or just that byte's newline),
// and past `end` up to the newline of the line that runs over it. The
// last block goes on to the file's end, wherever that is by then. Read
// straight into the line reader's buffer, in pieces as small as one
// thread's, which stay in the cache.
class BlockInput final : public std::streambuf {
 public:
  BlockInput(int descriptor, std::uint64_t origin, std::uint64_t from, std::uint64_t begin,
             std::uint64_t end, bool last)
      : descriptor_(descriptor),
        origin_(origin),
        at_(from),
        begin_(begin),
        end_(end),
        last_(last) {}

  // One thread reads the file from `origin` in reads of kPiece bytes, and
  // before each writes what it has: whether the next read here is one of
  // those (or that at the end), past the line the block began inside.
  [[nodiscard]] bool atOneThreadsRead() const {
    return reporting_ && !ended_ && ((at_ - origin_) % kPiece == 0 || (last_ && at_ >= end_));
  }
  void setReporting(bool reporting) { reporting_ = reporting; }

  // The newlines of [begin, end), once the block is read.
  [[nodiscard]] std::size_t newlines() const { return newlines_; }
  // Whether the block begins inside a line, whose newline is its own.
  [[nodiscard]] bool beginsInLine() const { return beginsInLine_; }
  // Where reading ended.
  [[nodiscard]] std::uint64_t at() const { return at_; }

 protected:
  // Straight into the reader's buffer, as standard input is read.
  std::streamsize xsgetn(char_type* into, std::streamsize count) override {
    std::streamsize given = 0;
    if (gptr() < egptr() && count > 0) {
      *into++ = *gptr();
      gbump(1);
      --count;
      given = 1;
    }
    return given + static_cast<std::streamsize>(readInto(into, static_cast<std::size_t>(count)));
  }
  int_type underflow() override {
    if (readInto(&byte_, 1) == 0) {
      return traits_type::eof();
    }
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }

 private:
  std::size_t readInto(char* into, std::size_t want) {
    if (ended_ || want == 0) {
      return 0;
    }
    const bool tail = !last_ && at_ >= end_;
    if (tail && lastByte_ == '\n') {
      ended_ = true;
      return 0;
    }
    if (!last_ && !tail) {
      want = static_cast<std::size_t>(std::min<std::uint64_t>(want, end_ - at_));
    }
    // No read runs over the place of one of one thread's.
    const std::uint64_t toRead = kPiece - (at_ - origin_) % kPiece;
    want = static_cast<std::size_t>(std::min<std::uint64_t>(want, toRead));
    errno = 0;
    const long long got = readAt(descriptor_, into, want, at_);
    if (got < 0) {
      throw std::ios_base::failure("read", std::error_code(errno, std::generic_category()));
    }
    if (got == 0) {
      ended_ = true;
      return 0;
    }
    auto size = static_cast<std::size_t>(got);
    const std::string_view piece(into, size);
    if (tail) {
      // Up to the newline of the line that runs over the block's end.
      const std::size_t newline = piece.find('\n');
      if (newline != std::string_view::npos) {
        size = newline + 1;
        ended_ = true;
      }
    } else {
      std::size_t own = 0;
      if (at_ < begin_) {
        own = 1;
        beginsInLine_ = piece[0] != '\n';
      }
      newlines_ += newlinesIn(piece.substr(own));
    }
    at_ += size;
    lastByte_ = into[size - 1];
    return size;
  }

  // LineReader's reads.
  static constexpr std::uint64_t kPiece = std::uint64_t{64} << 10U;

  int descriptor_;
  std::uint64_t origin_;
  std::uint64_t at_;
  std::uint64_t begin_;
  std::uint64_t end_;
  bool last_;
  bool ended_ = false;
  bool reporting_ = true;
  bool beginsInLine_ = false;
  char lastByte_ = '\n';
  char byte_ = 0;  // the get area of a read through underflow()
  std::size_t newlines_ = 0;
};

struct Slot {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool atStart = false;  // the first block, which has no byte before it
  bool last = false;
  std::uint64_t readTo = 0;
  bool failed = false;
  int error = 0;
  std::size_t sequence = 0;  // the block's place in the input
  std::size_t newlines = 0;  // of [begin, end)
  bool beginsInLine = false;
  bool counted = false;
  bool numbered = false;
  std::size_t firstNumber = 1;
  bool done = false;
};

// Works the slot's block from line `first` on; false after a failed read.
bool workBlock(int descriptor, std::uint64_t origin, Slot& slot, std::size_t first,
               std::size_t index, BlockWork& work) {
  BlockInput input(descriptor, origin, slot.atStart ? slot.begin : slot.begin - 1, slot.begin,
                   slot.end, slot.last);
  std::istream stream(&input);
  LineReader reader(stream, [&] {
    if (input.atOneThreadsRead()) {
      work.readPoint(index);
    }
  });
  bool read = true;
  if (!slot.atStart) {
    // The end of a line that began before the block, or the newline before
    // it; the block before read it too, and one thread's reads in it are
    // that block's.
    input.setReporting(false);
    read = reader.next() != LineReader::Next::kFailed;
    input.setReporting(true);
  }
  read = read && work.work(index, reader, first);
  slot.failed = !read;
  slot.error = read ? 0 : reader.error();
  slot.newlines = input.newlines();
  slot.beginsInLine = input.beginsInLine();
  slot.readTo = input.at();
  return read;
}

}  // namespace

std::size_t partBlockSize(std::size_t usual) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts
  const char* const asked = std::getenv("IPCONV_TEST_BLOCK_SIZE");
  if (asked == nullptr) {
    return usual;
  }
  std::size_t size = 0;
  const char* const end = asked + std::strlen(asked);
  const auto [at, error] = std::from_chars(asked, end, size);
  return error == std::errc() && at == end && size > 0 ? size : usual;
}

unsigned availableThreads() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return static_cast<unsigned>(count);
    }
  }
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

bool isRegularFile(int descriptor) {
  if (descriptor < 0) {
    return false;
  }
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

// One run of workBlocks(): the threads, the blocks in flight, and the
// numbering of their lines, all under one lock.
class BlockRun {
 public:
  BlockRun(int descriptor, std::size_t slots, std::size_t blockSize, BlockWork& work)
      : descriptor_(descriptor), blockSize_(blockSize), work_(work), slot_(slots) {}

  BlocksEnd run(unsigned threads, std::uint64_t start, std::uint64_t size) {
    origin_ = start;
    next_ = start;
    size_ = size;
    fileEnd_ = start;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back([this] { workLoop(); });
    }
    const BlocksEnd end = takeLoop();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      queue_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers) {
      worker.join();
    }
    return end;
  }

  [[nodiscard]] std::uint64_t fileEnd() const { return fileEnd_; }

 private:
  // The blocks in input order: each queued while a slot is free, and
  // taken once done.
  BlocksEnd takeLoop() {
    BlocksEnd end;
    const std::size_t slots = slot_.size();
    std::size_t read = 0;
    std::size_t taken = 0;
    bool inputOver = false;
    for (;;) {
      while (!inputOver && read - taken < slots) {
        inputOver = queue(read);
        ++read;
      }
      if (taken == read) {
        return end;
      }
      const Slot& each = slot_[taken % slots];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        worked_.wait(lock, [&] { return each.done; });
      }
      if (each.failed) {
        end.failed = true;
        end.error = each.error;
        return end;
      }
      fileEnd_ = each.readTo;
      if (!work_.take(taken % slots)) {
        end.stopped = true;
        return end;
      }
      ++taken;
    }
  }

  // Block `sequence` into its slot and the queue; true for the last.
  bool queue(std::size_t sequence) {
    Slot& each = slot_[sequence % slot_.size()];
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      each.atStart = sequence == 0;
      each.begin = next_;
      each.last = size_ <= next_ + blockSize_;
      each.end = each.last ? size_ : next_ + blockSize_;
      next_ = each.end;
      each.sequence = sequence;
      each.counted = false;
      each.numbered = false;
      each.done = false;
      queue_.push_back(sequence % slot_.size());
    }
    queued_.notify_one();
    return each.last;
  }

  // A block's first line is numbered after every newline before it, which
  // its thread knows once the blocks before are read: it works its block
  // from a guess, and again from the number if what it wrote says one.
  void workLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      queued_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) {
        return;
      }
      const std::size_t index = queue_.front();
      queue_.pop_front();
      Slot& own = slot_[index];
      lock.unlock();
      const bool read = workBlock(descriptor_, origin_, own, 1, index, work_);
      lock.lock();
      numberBlocks(index);
      if (read && !own.atStart && work_.saysNumbers(index)) {
        numbered_.wait(lock, [&] { return own.numbered; });
        if (own.firstNumber != 1) {
          lock.unlock();
          work_.clear(index);
          workBlock(descriptor_, origin_, own, own.firstNumber, index, work_);
          lock.lock();
        }
      }
      own.done = true;
      worked_.notify_all();
    }
  }

  // Under the lock: the block is counted, and so numbered are the blocks
  // that were waiting for its count. The blocks before a thread's own were
  // taken from the queue before it, and are counted without waiting.
  void numberBlocks(std::size_t index) {
    slot_[index].counted = true;
    bool any = false;
    for (;;) {
      Slot& each = slot_[toNumber_ % slot_.size()];
      if (each.sequence != toNumber_ || !each.counted || each.numbered) {
        break;
      }
      each.firstNumber = number_ + (each.beginsInLine ? 1 : 0);
      each.numbered = true;
      number_ += each.newlines;
      ++toNumber_;
      any = true;
    }
    if (any) {
      numbered_.notify_all();
    }
  }

  int descriptor_;
  std::size_t blockSize_;
  BlockWork& work_;
  std::vector<Slot> slot_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable numbered_;
  std::condition_variable worked_;
  std::deque<std::size_t> queue_;
  bool closing_ = false;
  std::uint64_t origin_ = 0;  // where reading began
  std::uint64_t next_ = 0;    // where the next block begins
  std::uint64_t size_ = 0;
  std::uint64_t fileEnd_ = 0;
  std::size_t toNumber_ = 0;  // the blocks before it are numbered
  std::size_t number_ = 1;    // the number of the line after them
};

}  // namespace

BlocksEnd workBlocks(int descriptor, unsigned threads, std::size_t slots, std::size_t blockSize,
                     BlockWork& work) {
  // Where standard input stands in its file, which need not be its start;
  // it is left at the end, as a reader that reads on to the end leaves it.
#ifdef _WIN32
  const long long start = _lseeki64(descriptor, 0, SEEK_CUR);
#else
  const off_t start = ::lseek(descriptor, 0, SEEK_CUR);
#endif
  struct stat status {};
  if (start < 0 || fstat(descriptor, &status) != 0) {
    BlocksEnd end;
    end.failed = true;
    end.error = errno;
    return end;
  }
  BlockRun run(descriptor, slots, blockSize, work);
  const BlocksEnd end = run.run(threads, static_cast<std::uint64_t>(start),
                                static_cast<std::uint64_t>(status.st_size));
#ifdef _WIN32
  _lseeki64(descriptor, static_cast<long long>(run.fileEnd()), SEEK_SET);
#else
  ::lseek(descriptor, static_cast<off_t>(run.fileEnd()), SEEK_SET);
#endif
  return end;
}

}  // namespace ipconv
