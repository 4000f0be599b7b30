/*
 * Classifies text as running prose by counting whitespace-separated words and requiring one of six
 * punctuation marks; the first ASCII digit rejects the text at once.
 */
#include "structure/layout/sentence_line.hpp"

#include <cstddef>

namespace kivo::structure::layout {
namespace {

constexpr std::size_t kMinWords = 3;

bool is_sentence_mark(char c) {
  return c == '.' || c == '!' || c == '?' || c == ';' || c == ':' || c == ',';
}

}  // namespace

bool is_sentence_line(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  bool has_mark = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9')
      return false;
    has_mark = has_mark || is_sentence_mark(c);
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // A word begins at each non-space character that starts the text or follows a space, tab,
    // newline or carriage return.
    if (!space && !in_word)
      ++words;
    in_word = !space;
  }
  return words >= kMinWords && has_mark;
}

}  // namespace kivo::structure::layout
