/*
 * Tests a line's first and last characters to decide whether it starts a list item, continues a
 * sentence or ends one. has_item_marker trims leading white space and tries four marker shapes in
 * turn: bullet, parenthesised label, bracketed number, plain label. Each helper looks only at the
 * first few bytes and needs a following space or the text's end.
 */
#include "structure/assembler/markers.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "model/ascii_case.hpp"
#include "model/list_bullets.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/list/prefix.hpp"
#include "structure/assembler/text_utils.hpp"

namespace kivo::structure::assembler {
namespace {

// Multi-letter Roman numerals only: single letters already pass the one-character test. The lookup
// lowercases first, so "(IV)" matches.
constexpr std::array<std::string_view, 9> kRomanLabels = {"ii",  "iv",  "vi",  "ix",  "xi",
                                                          "iii", "vii", "xii", "viii"};
constexpr std::size_t kMinSentenceWordBytes = 5;
// An item's number has at most this many digits.
constexpr std::size_t kMaxNumberLabelDigits = 3;

bool is_ascii_alnum(char byte) {
  return std::isalnum(static_cast<unsigned char>(byte)) != 0;
}
bool is_ascii_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

bool has_bullet(std::string_view t) {
  return model::opens_with_list_bullet(t) ||
         (t.size() >= 3 && (t[0] == '-' || t[0] == '*') && t[1] == ' ');
}

bool accepted_paren_label(std::string_view label) {
  if (label.size() == 1)
    return is_ascii_alnum(label[0]);
  // "(12)" passes here; "(123)" falls through to the Roman lookup and fails, so parenthesised
  // numbers stop at 99.
  if (label.size() == 2 && is_ascii_digit(label[0]) && is_ascii_digit(label[1]))
    return true;
  const std::string lower = model::ascii_lower(label);
  return std::find(kRomanLabels.begin(), kRomanLabels.end(), lower) != kRomanLabels.end();
}

bool ends_label(std::string_view t, std::size_t pos) {
  // Only a space or the text's end closes a label; a tab after "(a)" does not.
  return pos == t.size() || t[pos] == ' ';
}

bool has_paren_label(std::string_view t) {
  if (t.empty() || t[0] != '(')
    return false;
  const std::size_t close = t.find(')');
  if (close == std::string_view::npos)
    return false;
  // close is at least 1 because t[0] is '(', so close - 1 cannot wrap; "()" gives an empty label,
  // rejected next.
  const std::string_view label = t.substr(1, close - 1);
  if (label.empty() || label.size() > 4)
    return false;
  return accepted_paren_label(label) && ends_label(t, close + 1);
}

// A reference number in brackets: "[1]" to "[999]", alone or before a space.
bool has_bracket_label(std::string_view t) {
  if (t.empty() || t[0] != '[')
    return false;
  const std::size_t close = t.find(']');
  // close of 2 to 4 allows 1 to 3 digits: "[]" has close 1 and "[1000]" has close 5, both
  // rejected.
  if (close == std::string_view::npos || close < 2 || close > 4)
    return false;
  const std::string_view label = t.substr(1, close - 1);
  return std::all_of(label.begin(), label.end(), is_ascii_digit) && ends_label(t, close + 1);
}

bool has_plain_label(std::string_view t) {
  std::size_t length = 0;
  // Counting stops at 7, so a longer run fails the length > 6 test. length >= t.size() leaves no
  // byte for the closing "." or ")".
  while (length < t.size() && length < 7 && is_ascii_alnum(t[length]))
    ++length;
  if (length < 1 || length > 6 || length >= t.size())
    return false;
  // A number of four digits or more ("2006." starting a reference's last line) is a year or an
  // amount, not an item's number.
  if (length > kMaxNumberLabelDigits && std::all_of(t.begin(), t.begin() + length, is_ascii_digit))
    return false;
  // A label of letters alone is one letter or a Roman numeral; a word ("jit.", "Python.") ending a
  // sentence at the start of a wrapped line is none.
  const std::string_view label = t.substr(0, length);
  // A label holding any digit skips this check, so "2a." passes.
  if (std::none_of(label.begin(), label.end(), is_ascii_digit) &&
      !detectors::list::is_ordered_label(label))
    return false;
  // "12) next": length is 2, t[2] is ')' and t[3] is a space, so true.
  return (t[length] == '.' || t[length] == ')') && ends_label(t, length + 1);
}

}  // namespace

bool has_item_marker(std::string_view text) {
  const std::string_view t = model::trim_start(text);
  if (t.empty())
    return false;
  return has_bullet(t) || has_paren_label(t) || has_bracket_label(t) || has_plain_label(t);
}

bool starts_with_continuation(std::string_view text) {
  const auto first = first_char(text);
  if (!first)
    return false;
  const char32_t ch = *first;
  if ((ch >= U'a' && ch <= U'z') || is_lowercase_char(ch))
    return true;
  constexpr std::u32string_view kPunctuation = U"!),-.:;?]\u2013\u2014\u2026";
  return kPunctuation.find(ch) != std::u32string_view::npos;
}

bool ends_sentence(std::string_view text) {
  const std::string_view t = model::trim_end(text);
  if (t.empty())
    return false;
  if (t.back() == '!' || t.back() == '?' || detectors::list::note_number_after_sentence(t))
    return true;
  // The length is counted in bytes, so a word with multibyte letters reaches 5 sooner.
  return t.back() == '.' && last_word(t).size() >= kMinSentenceWordBytes;
}

}  // namespace kivo::structure::assembler
