// Rows fed to the real executable as the engines that pipe rows through a
// program feed them: Spark SQL's TRANSFORM and Hive, Hadoop Streaming and
// ClickHouse's executable functions write tab-separated rows with \N for a
// null, in blocks that end anywhere in a row, and the last block without
// a newline at its end. A job fails for a missing row or a non-zero exit,
// so each command line here must give exactly one row out per row in, in
// order, with status 0, whatever the rows hold: values, nulls, refused
// values, empty and missing fields.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/program_run.h"

namespace {

struct Row {
  const char* in;
  const char* out;
  bool refused;  // a value refused, or too few fields: a diagnostic without -q
};

struct Engine {
  const char* name;
  std::vector<std::string> args;
  std::vector<Row> rows;
};

// The rows each engine may send, and what each must give.
std::vector<Engine> engines() {
  return {
      // SELECT TRANSFORM (id, ip, note) USING 'ipconv ipv4-to-decimal ...'
      {"TRANSFORM of the second column",
       {"ipv4-to-decimal", "--field", "2", "--null", "\\N"},
       {
           {"1\t10.0.0.1\tweb", "1\t167772161\tweb", false},
           {"2\t\\N\tdb", "2\t\\N\tdb", false},
           {"3\t1.2.3.256\tbad byte", "3\t\\N\tbad byte", true},
           {"4\t2001:db8::1\tother family", "4\t\\N\tother family", true},
           {"5\t255.255.255.255", "5\t4294967295", false},
           {"6\t0.0.0.0\t\t", "6\t0\t\t", false},
           {"7", "\\N", true},
           {"\\N\t192.168.1.1\t\\N", "\\N\t3232235777\t\\N", false},
           {"9\tnull\tthe word", "9\t\\N\tthe word", true},
           {"10\t\tempty", "10\t\tempty", false},
       }},
      // Hadoop Streaming: the key up to the first tab, the value after.
      {"Streaming of the key, the result appended",
       {"ipv6-to-decimal", "--field", "1", "--append", "--null", "\\N"},
       {
           {"2001:db8::1\t3", "2001:db8::1\t3\t42540766411282592856903984951653826561", false},
           {"::\t1", "::\t1\t0", false},
           {"::ffff:10.0.0.1\t7", "::ffff:10.0.0.1\t7\t281470849515521", false},
           {"\\N\t2", "\\N\t2\t\\N", false},
           {"10.0.0.1\t9", "10.0.0.1\t9\t\\N", true},
           {"2001:db8::1:\t1", "2001:db8::1:\t1\t\\N", true},
       }},
      // A ClickHouse executable function of (ts, ip) in TabSeparated.
      {"an executable function anonymizing its last argument",
       {"anonymize", "--field", "2", "--null", "\\N"},
       {
           {"2026-12-15 10:00:00\t203.0.113.77", "2026-12-15 10:00:00\t203.0.113.0", false},
           {"2026-12-15 10:00:01\t2001:db8:aaaa:bbbb::1",
            "2026-12-15 10:00:01\t2001:db8:aaaa::", false},
           {"2026-12-15 10:00:02\t\\N", "2026-12-15 10:00:02\t\\N", false},
           {"2026-12-15 10:00:03\tno address", "2026-12-15 10:00:03\tno address", false},
           {"2026-12-15 10:00:04\t", "2026-12-15 10:00:04\t", false},
           {"2026-12-15 10:00:05", "\\N", true},
       }},
  };
}

// `text` written in blocks of random sizes, some after a pause, so that
// the program reads rows cut at any byte.
void writeInBlocks(int pipe, const std::string& text, std::mt19937_64& random) {
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t size = std::min<std::size_t>(1 + random() % 8192, text.size() - done);
    std::size_t written = 0;
    while (written < size) {
      const ssize_t step = write(pipe, text.data() + done + written, size - written);
      if (step <= 0) {
        return;
      }
      written += static_cast<std::size_t>(step);
    }
    done += size;
    if (random() % 16 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start) + " (without its newline)");
  }
  return lines;
}

TEST(Engines, OneRowOutPerRowInInOrder) {
  std::mt19937_64 random(20261215);
  for (const Engine& engine : engines()) {
    for (const bool quiet : {true, false}) {
      // 20,000 rows in a seeded order, the last without a newline.
      std::string input;
      std::vector<std::string> wanted;
      std::size_t refused = 0;
      for (int i = 0; i < 20000; ++i) {
        const Row& row = engine.rows[random() % engine.rows.size()];
        input += row.in;
        input += '\n';
        wanted.emplace_back(row.out);
        refused += row.refused ? 1 : 0;
      }
      input.pop_back();
      std::vector<std::string> args = engine.args;
      if (quiet) {
        args.emplace_back("-q");
      }
      const std::uint64_t seed = random();
      const ipconv::test::ProgramRun run =
          ipconv::test::runProgramFedBy(IPCONV_DEFAULT_EXE, args, [&](int pipe) {
            std::mt19937_64 blocks(seed);
            writeInBlocks(pipe, input, blocks);
          });
      const std::string what = std::string(engine.name) + (quiet ? " with -q" : "");
      EXPECT_EQ(run.status, 0) << what;
      const std::vector<std::string> got = linesOf(run.out);
      EXPECT_EQ(got.size(), wanted.size()) << what;
      const auto differ = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
      if (differ.first != got.end() && differ.second != wanted.end()) {
        ADD_FAILURE() << what << ": row " << (differ.first - got.begin()) + 1 << " is '"
                      << *differ.first << "', wanted '" << *differ.second << "'";
      }
      EXPECT_TRUE(!run.out.empty() && run.out.back() == '\n') << what;
      // Refusals are data, but each still says why on standard error.
      EXPECT_EQ(static_cast<std::size_t>(std::count(run.err.begin(), run.err.end(), '\n')),
                quiet ? 0 : refused)
          << what;
    }
  }
}

}  // namespace
