// How `show` writes what it says about each address: aligned text blocks,
// JSON Lines, tab-separated rows or shell assignments. Chosen once for a
// run, so that no step of it asks which.
#ifndef IPCONV_CONSOLE_SHOW_FORMAT_H
#define IPCONV_CONSOLE_SHOW_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "show/json_string.h"
#include "show/show_field.h"
#include "show/show_row.h"

namespace ipconv {

class ShowFormat {
 public:
  ShowFormat() = default;
  ShowFormat(const ShowFormat&) = delete;
  ShowFormat& operator=(const ShowFormat&) = delete;
  ShowFormat(ShowFormat&&) = delete;
  ShowFormat& operator=(ShowFormat&&) = delete;
  virtual ~ShowFormat() = default;

  // The fields of one address, read from `input`.
  virtual void appendFields(std::string& out, std::string_view input,
                            const std::vector<ShowField>& fields) = 0;
  // A refused input, besides its diagnostic; `reason` as the diagnostic
  // gives it. A format of blocks or of assignments writes nothing for it,
  // and a table or JSON Lines a row of its own.
  virtual void appendRefusal(std::string& /*out*/, std::string_view /*input*/,
                             std::string_view /*reason*/) {}
  // An input line too long to be read, of which nothing was kept.
  virtual void appendTooLong(std::string& /*out*/) {}
  // What comes before the first address: the header of a table.
  virtual void appendStart(std::string& /*out*/) {}
  // --null's text for a refused value, without a line end.
  virtual void appendNull(std::string& out, std::string_view text) { out += text; }

  enum class Style : std::uint8_t { kText, kJson, kTsv, kEnv };
  // With `header`, a table's names of its columns first.
  static std::unique_ptr<ShowFormat> make(Style style, bool header = false);
};

// A text as a cell of a tab-separated table: a tab, a newline, a CR and
// a backslash written \t, \n, \r and \\, as such tables escape them.
void appendTsvCell(std::string& out, std::string_view text);

// One row a line, its cells as ShowRow fills them, each as appendTsvCell
// writes it: the input, and a zone index, may hold any of those bytes.
// --null's text stands in every column of a refused row (appendNull).
class ShowTsv final : public ShowFormat {
 public:
  explicit ShowTsv(bool header) : header_(header) {}
  void appendFields(std::string& out, std::string_view input,
                    const std::vector<ShowField>& fields) override;
  void appendRefusal(std::string& out, std::string_view input, std::string_view reason) override;
  void appendTooLong(std::string& out) override;
  void appendStart(std::string& out) override;
  void appendNull(std::string& out, std::string_view text) override;

 private:
  bool header_;
  ShowRow row_;
};

// IPCONV_ADDRESS='10.0.0.1' lines for a shell's eval: one for every cell
// of ShowRow but "error", its name in upper case after IPCONV_, its
// value in single quotes with each ' written '\'', so that no input can
// run a command; empty where the key does not apply, so that an earlier
// eval's values do not linger. A refusal gives no line at all.
class ShowEnv final : public ShowFormat {
 public:
  void appendFields(std::string& out, std::string_view input,
                    const std::vector<ShowField>& fields) override;

 private:
  ShowRow row_;
};

// One "Label:  text" line per field that has a label, the texts in one
// column, and a blank line before every block but the first. A refusal
// and a line too long leave only their diagnostics.
class ShowText final : public ShowFormat {
 public:
  void appendFields(std::string& out, std::string_view input,
                    const std::vector<ShowField>& fields) override;

 private:
  std::size_t blocks_ = 0;
};

// One object a line: "input" (the value read) first, then the members of
// the fields that have a key, in order, each value as show/show_json.h
// writes it. A refusal
// is an object of "input" and "error"; a line too long has a null input.
class ShowJson final : public ShowFormat {
 public:
  void appendFields(std::string& out, std::string_view input,
                    const std::vector<ShowField>& fields) override;
  void appendRefusal(std::string& out, std::string_view input, std::string_view reason) override;
  void appendTooLong(std::string& out) override;
};

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_SHOW_FORMAT_H
