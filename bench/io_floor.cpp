// The least I/O a dialogue with ipconv can cost: read the whole input, then
// write ipconv's answer to it with one write() per line and one per prompt,
// since ipconv flushes every line it ends and every prompt before a read.
// No conversion is done: the answer is a file ipconv wrote earlier, mapped
// into memory so that getting it costs next to nothing.
//
// Usage: io_floor ANSWER_FILE <DIALOGUE >OUTPUT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace {

bool writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Where the piece that starts at `begin` ends: after its end-of-line, or,
// for a prompt ("Enter ...: "), after the blank that ends the prompt.
const char* pieceEnd(const char* begin, const char* end) {
  const bool prompt =
      static_cast<std::size_t>(end - begin) >= 6 && std::memcmp(begin, "Enter ", 6) == 0;
  for (const char* at = begin; at < end; ++at) {
    if (*at == '\n') {
      return at + 1;
    }
    if (prompt && *at == ':' && at + 1 < end && at[1] == ' ') {
      return at + 2;
    }
  }
  return end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  const int answer = ::open(argv[1], O_RDONLY);
  struct stat status {};
  if (answer < 0 || ::fstat(answer, &status) != 0) {
    return 2;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, answer, 0) : nullptr;
  if (mapped == MAP_FAILED) {
    return 2;
  }

  std::array<char, 65536> buffer{};
  while (::read(STDIN_FILENO, buffer.data(), buffer.size()) > 0) {
  }

  const char* at = static_cast<const char*>(mapped);
  const char* const end = at + size;
  while (at < end) {
    const char* const next = pieceEnd(at, end);
    if (!writeAll(at, static_cast<std::size_t>(next - at))) {
      return 1;
    }
    at = next;
  }
  return 0;
}
