// How `show` writes what it says about each address: aligned text blocks,
// or JSON Lines. Chosen once for a run, so that no step of it asks which.
#ifndef IPCONV_CONSOLE_SHOW_FORMAT_H
#define IPCONV_CONSOLE_SHOW_FORMAT_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "show/json_string.h"
#include "show/show_fields.h"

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
  // gives it.
  virtual void appendRefusal(std::string& out, std::string_view input, std::string_view reason) = 0;
  // An input line too long to be read, of which nothing was kept.
  virtual void appendTooLong(std::string& out) = 0;

  // The text blocks, or with `json` the JSON Lines.
  static std::unique_ptr<ShowFormat> make(bool json);
};

// One "Label:  text" line per field that has a label, the texts in one
// column, and a blank line before every block but the first. A refusal
// and a line too long leave only their diagnostics.
class ShowText final : public ShowFormat {
 public:
  void appendFields(std::string& out, std::string_view input,
                    const std::vector<ShowField>& fields) override;
  void appendRefusal(std::string& /*out*/, std::string_view /*input*/,
                     std::string_view /*reason*/) override {}
  void appendTooLong(std::string& /*out*/) override {}

 private:
  std::size_t blocks_ = 0;
};

// One object a line: "input" (the value read) first, then the members of
// the fields that have a key, in order, every value a string. A refusal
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
