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

// A block of the file: the bytes [begin, end) of it, of which the
// lines that start there are its own, each read to its end, or as far as
// shows it too long, past `end`. The last block reads on to the file's
// end, wherever that is by then.
// Bytes that read(2) fills, and nothing before it: no zeros written first.
class Buffer {
 public:
  [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Room for `more` bytes after those held.
  char* room(std::size_t more) {
    if (size_ + more > capacity_) {
      const std::size_t capacity = std::max(size_ + more, capacity_ + capacity_ / 2);
      std::unique_ptr<char[]> data(new char[capacity]);  // NOLINT(*-avoid-c-arrays)
      if (size_ > 0) {
        std::memcpy(data.get(), data_.get(), size_);
      }
      data_ = std::move(data);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void grow(std::size_t more) { size_ += more; }

 private:
  std::unique_ptr<char[]> data_;  // NOLINT(*-avoid-c-arrays)
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct Slot {
  Buffer bytes;              // from the byte before `begin`, when there is one
  bool atStart = false;      // the first block, which has no byte before it
  std::size_t linesAt = 0;   // where in `bytes` its first line starts
  std::size_t linesEnd = 0;  // and where its last one ends
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool last = false;
  bool failed = false;
  int error = 0;
  std::size_t sequence = 0;    // the block's place in the input
  std::size_t newlines = 0;    // of [begin, end)
  bool skipsPartLine = false;  // begins inside a line that an earlier block has
  bool counted = false;
  bool numbered = false;
  std::size_t firstNumber = 1;
  bool done = false;
};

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

// Appends up to `count` bytes from `offset`; false after a failed read,
// with the slot's error set. `got` is what came, 0 at the file's end.
bool appendAt(int descriptor, Slot& slot, std::size_t count, std::uint64_t offset,
              std::size_t& got) {
  errno = 0;
  const long long read = readAt(descriptor, slot.bytes.room(count), count, offset);
  if (read < 0) {
    slot.failed = true;
    slot.error = errno;
    return false;
  }
  got = static_cast<std::size_t>(read);
  slot.bytes.grow(got);
  return true;
}

// Reads the slot's block, and finds its lines in what came: after the end
// of the line that runs into it from before, to the end of the last line
// that starts in it, which may take reads past its end. A line that goes
// on past the longest that is read stops there: it is too long whatever
// follows, and the next block begins inside it.
void readBlock(int descriptor, Slot& slot, std::size_t readSize) {
  slot.bytes.clear();
  slot.failed = false;
  const std::uint64_t from = slot.atStart ? slot.begin : slot.begin - 1;
  std::uint64_t at = from;
  std::size_t got = 0;
  // The block itself, and for the last block all that follows.
  while (slot.last || at < slot.end) {
    const std::size_t want =
        slot.last ? readSize
                  : static_cast<std::size_t>(std::min<std::uint64_t>(readSize, slot.end - at));
    if (!appendAt(descriptor, slot, want, at, got)) {
      return;
    }
    if (got == 0) {
      break;
    }
    at += got;
  }
  if (slot.last) {
    slot.end = at;
  }
  const std::size_t own = static_cast<std::size_t>(slot.begin - from);  // 1, or 0 at the start
  const std::size_t ownEnd = std::min(slot.bytes.size(), static_cast<std::size_t>(slot.end - from));
  const std::string_view held = slot.bytes.view();
  slot.skipsPartLine = own == 1 && held[0] != '\n';
  std::size_t first = own;
  if (slot.skipsPartLine) {
    const std::size_t newline = held.find('\n', own);
    first = newline == std::string_view::npos ? held.size() : newline + 1;
  }
  slot.newlines = newlinesIn(held.substr(own, ownEnd - own));
  slot.linesAt = std::min(first, ownEnd);
  slot.linesEnd = slot.linesAt;
  if (slot.linesAt >= ownEnd) {
    return;  // no line starts here
  }
  // The last line that starts in the block, read on to its newline.
  const std::size_t lastNewline = held.rfind('\n', ownEnd - 1);
  const std::size_t lastStart = lastNewline == std::string_view::npos || lastNewline < slot.linesAt
                                    ? slot.linesAt
                                    : lastNewline + 1;
  if (lastStart == ownEnd) {
    slot.linesEnd = ownEnd;
    return;
  }
  std::size_t searched = ownEnd;
  for (;;) {
    const std::size_t newline = slot.bytes.view().find('\n', searched);
    if (newline != std::string_view::npos) {
      slot.linesEnd = newline + 1;
      return;
    }
    searched = slot.bytes.size();
    if (searched - lastStart > LineReader::kLongestLine || slot.last) {
      // Too long, or the input's last line without a newline.
      slot.linesEnd = searched;
      return;
    }
    if (!appendAt(descriptor, slot, readSize, at, got)) {
      return;
    }
    if (got == 0) {
      slot.linesEnd = slot.bytes.size();
      return;
    }
    at += got;
  }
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

BlocksEnd workBlocks(int descriptor, unsigned threads, std::size_t slots, std::size_t blockSize,
                     BlockWork& work) {
  BlocksEnd end;
  // Where standard input stands in its file, which need not be its start;
  // it is left at the end, as a reader that reads on to the end leaves it.
#ifdef _WIN32
  const long long start = _lseeki64(descriptor, 0, SEEK_CUR);
#else
  const off_t start = ::lseek(descriptor, 0, SEEK_CUR);
#endif
  struct stat status {};
  if (start < 0 || fstat(descriptor, &status) != 0) {
    end.failed = true;
    end.error = errno;
    return end;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::uint64_t next = static_cast<std::uint64_t>(start);
  std::uint64_t fileEnd = next;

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
  // A block's first line is numbered after every newline before it; the
  // blocks before a thread's own were taken from the queue before it, and
  // are counted without waiting for anything.
  const auto numberBlock = [&](std::unique_lock<std::mutex>& lock, std::size_t index) {
    slot[index].counted = true;
    bool any = false;
    for (;;) {
      Slot& each = slot[toNumber % slots];
      if (each.sequence != toNumber || !each.counted || each.numbered) {
        break;
      }
      each.firstNumber = number + (each.skipsPartLine ? 1 : 0);
      each.numbered = true;
      number += each.newlines;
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
        lock.unlock();
        Slot& own = slot[index];
        readBlock(descriptor, own, blockSize);
        lock.lock();
        numberBlock(lock, index);
        lock.unlock();
        if (!own.failed && own.linesEnd > own.linesAt) {
          work.work(index, own.bytes.view().substr(own.linesAt, own.linesEnd - own.linesAt),
                    own.firstNumber);
        }
        lock.lock();
        own.done = true;
        worked.notify_all();
      }
    });
  }

  std::size_t read = 0;
  std::size_t taken = 0;
  bool inputOver = false;
  for (;;) {
    while (!inputOver && read - taken < slots) {
      Slot& each = slot[read % slots];
      {
        const std::lock_guard<std::mutex> lock(mutex);
        each.atStart = read == 0;
        each.begin = next;
        each.last = size <= next + blockSize;
        each.end = each.last ? size : next + blockSize;
        next = each.end;
        inputOver = each.last;
        each.sequence = read;
        each.counted = false;
        each.numbered = false;
        each.done = false;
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
    if (slot[index].failed) {
      end.failed = true;
      end.error = slot[index].error;
      break;
    }
    fileEnd = slot[index].end;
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
#ifdef _WIN32
  _lseeki64(descriptor, static_cast<long long>(fileEnd), SEEK_SET);
#else
  ::lseek(descriptor, static_cast<off_t>(fileEnd), SEEK_SET);
#endif
  return end;
}

}  // namespace ipconv
