/*
 * Tests whether a word can be opened as a regular file and spells a name for a shell prompt, so
 * that callers can build hints from both.
 */
#include "file_hints.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "diagnostics.h"

namespace ipconv {

bool namesReadableFile(std::string_view word) {
  // The system ends a path at its first NUL byte, so such a word would test a shorter name.
  if (word.empty() || word.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::filesystem::path path{std::string(word)};
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return false;
  }
  const std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

std::string shellWord(std::string_view name) {
  std::string label = fileLabel(name);
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_").find(c) != std::string_view::npos;
  };
  // An empty label is quoted too, since a shell would otherwise see no word.
  bool quote = label.empty();
  for (const char c : label) {
    quote = quote || !plain(c);
  }
  if (!quote) {
    return label;
  }
  std::string word;
  appendShellQuoted(word, label);
  return word;
}

}  // namespace ipconv
