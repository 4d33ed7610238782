/*
 * The limit of the filter benchmark: `ipconv ipv4-to-decimal` and
 * `ipconv ipv6-to-decimal` as a plain C program tuned by hand, to see what
 * the same work can cost at the least. Input comes in 64 KiB blocks through
 * read(2), lines are found with memchr, each address is read by hand with
 * the same validation as ipconv's standard readers (dotted quads of 1 to 3
 * digits a byte up to 255; every RFC 4291 spelling of IPv6, "::" and a
 * dotted tail included, either case), and the decimal values go out in
 * 64 KiB write(2) calls.
 *
 * Its output equals ipconv's byte for byte: blanks (space, \t, \r, \v, \f)
 * around a value are trimmed, a blank line gives a blank line, and a
 * refused line gives an empty line and a diagnostic on standard error, and
 * so does a line longer than 64 KiB, its newline not counted: ipconv keeps
 * no more of a line than that either.
 *
 * Usage: tuned_filter 4|6 <ADDRESSES >VALUES
 */
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 65536, kRoomPerLine = 64 };

static char input[kBlock + 1]; /* the longest line and its newline */
static char output[kBlock];
static size_t outputUsed;
static char errors[kBlock];
static size_t errorsUsed;
static int writeFailed;
static size_t lineNumber;
static int anyRefused;
static int skipping; /* inside a line longer than the block */

/* Each byte's hexadecimal value, or 0xff; filled in by main. */
static unsigned char hexValue[256];

static const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

static void writeAll(int fd, const char* data, size_t size) {
  while (size > 0 && !writeFailed) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      writeFailed = 1;
      return;
    }
    data += written;
    size -= (size_t)written;
  }
}

static int isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

/* A dotted quad, the whole of [p, end). */
static int readIpv4(const char* p, const char* end, uint32_t* value) {
  uint32_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (p == end || *p != '.') {
        return 0;
      }
      ++p;
    }
    unsigned digit;
    if (p == end || (digit = (unsigned)(unsigned char)*p - '0') > 9) {
      return 0;
    }
    unsigned byte = digit;
    ++p;
    if (p != end && (digit = (unsigned)(unsigned char)*p - '0') <= 9) {
      byte = byte * 10 + digit;
      ++p;
      if (p != end && (digit = (unsigned)(unsigned char)*p - '0') <= 9) {
        byte = byte * 10 + digit;
        ++p;
        if (byte > 255) {
          return 0;
        }
      }
    }
    bits = bits << 8 | byte;
  }
  *value = bits;
  return p == end; /* a fourth digit or a fifth byte lands here too */
}

/* Up to four hex digits from p into *group; returns where they end, or
 * NULL at a fifth. */
static const char* readGroup(const char* p, const char* end, unsigned* group) {
  const char* const start = p;
  unsigned value = 0;
  unsigned digit;
  while (p != end && (digit = hexValue[(unsigned char)*p]) < 16) {
    if (p - start == 4) {
      return NULL;
    }
    value = value << 4 | digit;
    ++p;
  }
  *group = value;
  return p;
}

/* The `count` groups read, those after "::" (at `gap`, or -1) moved to
 * the end and zeros between, as two 64-bit halves; 0 when they are too
 * few without "::" or too many with it. */
static int spread(const uint16_t* groups, int count, int gap, uint64_t* high, uint64_t* low) {
  if (gap < 0 ? count != 8 : count == 8) {
    return 0;
  }
  uint64_t halves[2] = {0, 0};
  const int zeros = 8 - count;
  for (int i = 0; i < 8; ++i) {
    unsigned group = 0;
    if (gap < 0 || i < gap) {
      group = groups[i];
    } else if (i >= gap + zeros) {
      group = groups[i - zeros];
    }
    halves[i / 4] = halves[i / 4] << 16 | group;
  }
  *high = halves[0];
  *low = halves[1];
  return 1;
}

/* A dotted quad that ends the text, [start, end), as the last two groups
 * after the `*count` read. */
static int readDottedTail(const char* start, const char* end, uint16_t* groups, int* count,
                          int gap) {
  uint32_t quad;
  if (*count > 6 || (gap < 0 && *count != 6) || !readIpv4(start, end, &quad)) {
    return 0;
  }
  groups[(*count)++] = (uint16_t)(quad >> 16);
  groups[(*count)++] = (uint16_t)quad;
  return 1;
}

/* An IPv6 text, the whole of [p, end), as two 64-bit halves. */
static int readIpv6(const char* p, const char* end, uint64_t* high, uint64_t* low) {
  uint16_t groups[8];
  int count = 0;
  int gap = -1; /* where "::" stands among the groups */
  if (end - p >= 2 && p[0] == ':' && p[1] == ':') {
    gap = 0;
    p += 2;
  }
  while (p != end) {
    const char* const start = p;
    unsigned group;
    if ((p = readGroup(p, end, &group)) == NULL) {
      return 0;
    }
    if (p != end && *p == '.') {
      if (!readDottedTail(start, end, groups, &count, gap)) {
        return 0;
      }
      break;
    }
    if (p == start || count == 8) {
      return 0;
    }
    groups[count++] = (uint16_t)group;
    if (p != end && (*p != ':' || ++p == end)) {
      return 0;
    }
    if (p != end && *p == ':') {
      if (gap >= 0) {
        return 0;
      }
      gap = count;
      ++p;
    }
  }
  return spread(groups, count, gap, high, low);
}

/* Nine digits of `chunk`, written backwards ending at `end`. */
static char* nineDigits(char* end, uint32_t chunk) {
  for (int i = 0; i < 4; ++i) {
    const uint32_t pair = 2 * (chunk % 100);
    chunk /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  *--end = (char)('0' + chunk);
  return end;
}

/* Unsigned decimal of high:low without leading zeros, appended to out. */
static char* putDecimal(char* out, uint64_t high, uint64_t low) {
  char digits[45];
  char* first = digits + sizeof digits;
  if (high == 0) {
    /* 64-bit division by a constant is a multiply. */
    do {
      first = nineDigits(first, (uint32_t)(low % 1000000000));
      low /= 1000000000;
    } while (low != 0);
  } else {
    /* Nine digits a round by long division of 32-bit limbs: a 128-bit
     * division is a library call that costs several times as much. */
    uint32_t limbs[4] = {(uint32_t)(high >> 32), (uint32_t)high, (uint32_t)(low >> 32),
                         (uint32_t)low};
    do {
      uint64_t remainder = 0;
      for (int i = 0; i < 4; ++i) {
        const uint64_t current = remainder << 32 | limbs[i];
        limbs[i] = (uint32_t)(current / 1000000000);
        remainder = current % 1000000000;
      }
      first = nineDigits(first, (uint32_t)remainder);
    } while ((limbs[0] | limbs[1] | limbs[2] | limbs[3]) != 0);
  }
  while (first + 1 != digits + sizeof digits && *first == '0') {
    ++first;
  }
  const size_t size = (size_t)(digits + sizeof digits - first);
  memcpy(out, first, size);
  return out + size;
}

static void refuse(void) {
  anyRefused = 1;
  if (errorsUsed > sizeof errors - kRoomPerLine) {
    writeAll(STDERR_FILENO, errors, errorsUsed);
    errorsUsed = 0;
  }
  errorsUsed += (size_t)snprintf(errors + errorsUsed, sizeof errors - errorsUsed,
                                 "tuned_filter: line %zu: refused\n", lineNumber);
}

/* One line, without its '\n'. */
static void convertLine(const char* begin, const char* end, int six) {
  ++lineNumber;
  while (begin != end && isBlank(*begin)) {
    ++begin;
  }
  while (end != begin && isBlank(end[-1])) {
    --end;
  }
  if (outputUsed > sizeof output - kRoomPerLine) {
    writeAll(STDOUT_FILENO, output, outputUsed);
    outputUsed = 0;
  }
  char* out = output + outputUsed;
  int accepted = 1;
  if (begin != end) {
    if (six) {
      uint64_t high;
      uint64_t low;
      accepted = readIpv6(begin, end, &high, &low);
      if (accepted) {
        out = putDecimal(out, high, low);
      }
    } else {
      uint32_t value;
      accepted = readIpv4(begin, end, &value);
      if (accepted) {
        out = putDecimal(out, 0, value);
      }
    }
  }
  *out++ = '\n';
  outputUsed = (size_t)(out - output);
  if (!accepted) {
    refuse();
  }
}

/* The whole lines in [at, end); returns where the unfinished last one
 * starts. */
static const char* convertLines(const char* at, const char* end, int six) {
  const char* newline;
  while ((newline = memchr(at, '\n', (size_t)(end - at))) != NULL) {
    if (skipping) {
      skipping = 0;
    } else {
      convertLine(at, newline, six);
    }
    at = newline + 1;
  }
  return at;
}

/* Standard input to its end; returns 0, or the errno of a failed read. */
static int filter(int six) {
  size_t held = 0; /* an unfinished line, moved to the front */
  while (!writeFailed) {
    const size_t room = sizeof input - held;
    const ssize_t got = read(STDIN_FILENO, input + held, room < kBlock ? room : kBlock);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      if (held > 0 && !skipping) {
        convertLine(input, input + held, six); /* the last line had no '\n' */
      }
      return got < 0 ? errno : 0;
    }
    const char* const end = input + held + (size_t)got;
    const char* const rest = convertLines(input, end, six);
    held = (size_t)(end - rest);
    if (held < sizeof input) {
      memmove(input, rest, held);
    } else {
      /* A line longer than kBlock: refused, and its rest skipped. */
      if (!skipping) {
        ++lineNumber;
        output[outputUsed++] = '\n';
        refuse();
        skipping = 1;
      }
      held = 0;
    }
  }
  return 0;
}

static void fillHexValues(void) {
  memset(hexValue, 0xff, sizeof hexValue);
  for (int c = 0; c < 10; ++c) {
    hexValue['0' + c] = (unsigned char)c;
  }
  for (int c = 0; c < 6; ++c) {
    hexValue['a' + c] = (unsigned char)(10 + c);
    hexValue['A' + c] = (unsigned char)(10 + c);
  }
}

int main(int argc, char* argv[]) {
  if (argc != 2 || (strcmp(argv[1], "4") != 0 && strcmp(argv[1], "6") != 0)) {
    fputs("usage: tuned_filter 4|6 <ADDRESSES >VALUES\n", stderr);
    return 2;
  }
  fillHexValues();
  const int readError = filter(argv[1][0] == '6');
  writeAll(STDERR_FILENO, errors, errorsUsed);
  writeAll(STDOUT_FILENO, output, outputUsed);
  if (readError != 0) {
    fprintf(stderr, "tuned_filter: reading standard input: %s\n", strerror(readError));
  }
  return writeFailed || readError != 0 ? 2 : anyRefused;
}
