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
#include <memory>
#include <mutex>
#include <string>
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

// One read(2), again after a signal. The bytes read, 0 at the end, or -1.
long long readSome(int descriptor, char* into, std::size_t count) {
  for (;;) {
#ifdef _WIN32
    const int got =
        _read(descriptor, into, static_cast<unsigned>(std::min<std::size_t>(count, 1U << 30U)));
#else
    const ssize_t got = ::read(descriptor, into, count);
#endif
    if (got >= 0 || errno != EINTR) {
      return static_cast<long long>(got);
    }
  }
}

// Bytes read into memory that nothing else writes first: a block's
// buffer is filled by read(2) alone.
class Buffer {
 public:
  [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] char* end() { return data_.get() + size_; }
  // Room for `more` bytes after the ones held.
  void reserveMore(std::size_t more) {
    if (size_ + more <= capacity_) {
      return;
    }
    const std::size_t capacity = std::max(size_ + more, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> data(new char[capacity]);  // NOLINT(cppcoreguidelines-avoid-c-arrays)
    std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  void grow(std::size_t more) { size_ += more; }
  void resize(std::size_t size) {
    reserveMore(size > size_ ? size - size_ : 0);
    size_ = size;
  }
  void assign(std::string_view text) {
    size_ = 0;
    reserveMore(text.size());
    std::memcpy(data_.get(), text.data(), text.size());
    size_ = text.size();
  }
  // Drops the first `count` bytes.
  void dropFront(std::size_t count) {
    std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ -= count;
  }

 private:
  std::unique_ptr<char[]> data_;  // NOLINT(cppcoreguidelines-avoid-c-arrays)
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Cuts a file into blocks of whole lines as it reads it. A line with no
// end in sight is not held whole: once it is longer than any line that
// is read, a stand-in of that length takes its place and the rest of it
// is read past.
class Cutter {
 public:
  Cutter(int descriptor, std::size_t blockSize) : descriptor_(descriptor), blockSize_(blockSize) {}

  // The next block into `block`; false when there is none.
  bool next(Buffer& block) {
    block.assign(rest_);
    rest_.clear();
    for (;;) {
      const std::string_view held = block.view();
      const std::size_t newline = held.rfind('\n');
      if (newline != std::string_view::npos) {
        rest_.assign(held.substr(newline + 1));
        block.resize(newline + 1);
        return true;
      }
      if (held.size() > LineReader::kLongestLine) {
        // The stand-in: as long, and no line of the input.
        block.resize(LineReader::kLongestLine + 2);
        std::memset(block.end() - block.size(), 'x', block.size() - 1);
        *(block.end() - 1) = '\n';
        skipping_ = true;
        return true;
      }
      if (ended_ || failed_) {
        // The input's last line, without a newline; a line that a failed
        // read cut short is no line.
        if (failed_) {
          block.resize(0);
        }
        return block.size() > 0;
      }
      readMore(block);
    }
  }

  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] int error() const { return error_; }

 private:
  void readMore(Buffer& block) {
    const std::size_t held = block.size();
    block.reserveMore(blockSize_);
    errno = 0;
    const long long got = readSome(descriptor_, block.end(), blockSize_);
    if (got <= 0) {
      ended_ = got == 0;
      failed_ = got < 0;
      error_ = errno;
      return;
    }
    block.grow(static_cast<std::size_t>(got));
    if (skipping_) {
      // The rest of a line too long, up to its newline.
      const std::size_t newline = block.view().find('\n', held);
      block.dropFront(newline == std::string_view::npos ? block.size() : newline + 1);
      skipping_ = newline == std::string_view::npos;
    }
  }

  int descriptor_;
  std::size_t blockSize_;
  std::string rest_;  // the start of a line that the last block left
  bool skipping_ = false;
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
};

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

struct Slot {
  Buffer lines;
  std::size_t sequence = 0;  // the block's place in the input
  std::size_t newlines = 0;
  bool counted = false;
  bool numbered = false;
  std::size_t firstNumber = 1;
  bool done = false;
};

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

BlocksEnd workBlocks(int descriptor, unsigned threads, std::size_t slots, std::size_t blockSize,
                     BlockWork& work) {
  std::vector<Slot> slot(slots);
  std::mutex mutex;
  std::condition_variable queued;
  std::condition_variable numbered;
  std::condition_variable worked;
  std::deque<std::size_t> queue;
  bool closing = false;
  // The blocks before this one have their first line's number.
  std::size_t toNumber = 0;
  std::size_t number = 1;

  // Each thread counts its block's lines, and numbers the blocks whose
  // turn that makes; the blocks before its own were taken from the queue
  // before it, and are counted without waiting for anything.
  const auto numberBlock = [&](std::unique_lock<std::mutex>& lock, std::size_t index) {
    lock.unlock();
    const std::size_t newlines = newlinesIn(slot[index].lines.view());
    lock.lock();
    slot[index].newlines = newlines;
    slot[index].counted = true;
    bool any = false;
    for (;;) {
      Slot& next = slot[toNumber % slots];
      if (next.sequence != toNumber || !next.counted || next.numbered) {
        break;
      }
      next.firstNumber = number;
      next.numbered = true;
      number += next.newlines;
      ++toNumber;
      any = true;
    }
    if (any) {
      numbered.notify_all();
    }
    numbered.wait(lock, [&] { return slot[index].numbered; });
  };

  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        queued.wait(lock, [&] { return closing || !queue.empty(); });
        if (queue.empty()) {
          return;
        }
        const std::size_t index = queue.front();
        queue.pop_front();
        numberBlock(lock, index);
        lock.unlock();
        work.work(index, slot[index].lines.view(), slot[index].firstNumber);
        lock.lock();
        slot[index].done = true;
        worked.notify_all();
      }
    });
  }

  Cutter cutter(descriptor, blockSize);
  BlocksEnd end;
  std::size_t read = 0;
  std::size_t taken = 0;
  bool inputOver = false;
  for (;;) {
    while (!inputOver && read - taken < slots) {
      Slot& next = slot[read % slots];
      if (!cutter.next(next.lines)) {
        inputOver = true;
        break;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        next.sequence = read;
        next.counted = false;
        next.numbered = false;
        next.done = false;
        queue.push_back(read % slots);
      }
      queued.notify_one();
      ++read;
    }
    if (taken == read) {
      break;
    }
    const std::size_t index = taken % slots;
    {
      std::unique_lock<std::mutex> lock(mutex);
      worked.wait(lock, [&] { return slot[index].done; });
    }
    ++taken;
    if (!work.take(index)) {
      end.stopped = true;
      break;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    closing = true;
    queue.clear();
  }
  queued.notify_all();
  for (std::thread& worker : workers) {
    worker.join();
  }
  if (!end.stopped && cutter.failed()) {
    end.failed = true;
    end.error = cutter.error();
  }
  return end;
}

}  // namespace ipconv
