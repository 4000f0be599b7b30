/*
 * Judges a heading candidate by its text alone. The text is trimmed and limited by its count of
 * UTF-8 characters and by its last character, then a byte scan looks for a full stop, a space and
 * an ASCII capital.
 */
#include "structure/assembler/visual.hpp"

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::assembler {
namespace {

constexpr std::size_t kMaxHeadingChars = 100;
constexpr std::size_t kMaxCommaFreeChars = 50;

bool is_capital(char byte) {
  return byte >= 'A' && byte <= 'Z';
}
bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

// ". X" at the start, "a. X" in the first four bytes, or ". X" later that is not an initial.
bool has_sentence_break(std::string_view t) {
  if (t.size() > 2 && t[0] == '.' && t[1] == ' ' && is_capital(t[2]))
    return true;
  // "a. Scope" and "1. Introduction" match here, but "A. Scope" does not, because a capital label
  // is allowed.
  if (t.size() >= 4 && t[1] == '.' && t[2] == ' ' && !is_capital(t[0]) && is_capital(t[3]))
    return true;
  if (t.size() < 5)
    return false;
  for (std::size_t i = 4; i < t.size(); ++i) {
    if (t[i - 2] != '.' || t[i - 1] != ' ' || !is_capital(t[i]))
      continue;
    // In "U.S. Army", the "A" at index 5 has "S" before the stop and "." before that, so it is an
    // initial; in "Dr. Smith" the "r" makes it a break.
    const bool initial = is_capital(t[i - 3]) && t[i - 4] == '.';
    if (!initial)
      return true;
  }
  return false;
}

}  // namespace

bool heading_text_looks_valid(std::string_view text) {
  const std::string_view t = model::trim(text);
  const std::size_t chars = model::utf8_char_count(t);
  if (chars < 1 || chars > kMaxHeadingChars)
    return false;
  // Safe because trimmed text with no characters was already rejected.
  const char last = t.back();
  if (last == '?')
    return false;
  if (last == '.' && (t.size() < 2 || !is_digit(t[t.size() - 2])))
    return false;
  if (has_sentence_break(t))
    return false;
  // A comma is allowed only in text of at most 50 characters.
  return chars <= kMaxCommaFreeChars || t.find(',') == std::string_view::npos;
}

}  // namespace kivo::structure::assembler
