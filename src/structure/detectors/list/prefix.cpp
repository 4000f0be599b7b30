#include "structure/detectors/list/prefix.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "model/ascii_case.hpp"
#include "model/list_bullets.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::detectors::list {
namespace {

// An item's number has at most this many digits.
constexpr std::size_t kMaxItemNumberDigits = 3;

constexpr std::array<std::string_view, 20> kRomanNumerals = {
    "i",  "ii",  "iii",  "iv",  "v",  "vi",  "vii",  "viii",  "ix",  "x",
    "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"};

// Bytes of the plain label searched for its delimiter.
constexpr std::size_t kLabelWindow = 7;

bool is_ascii_alnum(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool is_ascii_letter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool is_number_label(std::string_view label) {
  if (label.size() > 1 && label.front() == '+')
    label.remove_prefix(1);
  if (label.empty() ||
      !std::all_of(label.begin(), label.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  unsigned value = 0;
  for (char digit : label)
    value = value * 10 + static_cast<unsigned>(digit - '0');  // at most 6 digits
  return value >= 1 && value <= 99;
}

bool is_roman_label(std::string_view label) {
  const std::string lower = model::ascii_lower(label);
  return std::find(kRomanNumerals.begin(), kRomanNumerals.end(), lower) != kRomanNumerals.end();
}

// An ordered marker ends the text or is followed by a space.
bool ends_marker(std::string_view text, std::size_t delimiter) {
  return delimiter + 1 == text.size() || text[delimiter + 1] == ' ';
}

}  // namespace

bool starts_with_bullet_glyph(std::string_view text) {
  const std::string_view rest = model::trim_start(text);
  if (rest.empty())
    return false;
  const char32_t first = model::decode_char(rest, 0).code_point;
  return first != 0x2013 && first != 0x2014 && model::opens_with_list_bullet(rest);
}

bool is_ordered_label(std::string_view label) {
  if (label.empty() || label.size() > 6)
    return false;
  if (label.size() == 1 && is_ascii_letter(label.front()))
    return true;
  return is_number_label(label) || is_roman_label(label);
}

ListMarker detect_list_prefix(std::string_view text) {
  text = model::trim_start(text);
  if (text.empty())
    return ListMarker::None;
  if (model::opens_with_list_bullet(text))
    return ListMarker::Unordered;
  if ((text.front() == '-' || text.front() == '*') && text.size() > 2 && text[1] == ' ')
    return ListMarker::Unordered;

  std::string_view label;
  std::size_t delimiter = 0;
  if (text.front() == '[') {
    // A reference number: "[1]" to "[999]".
    delimiter = text.find(']');
    if (delimiter == std::string_view::npos || delimiter < 2 || delimiter > 4)
      return ListMarker::None;
    label = text.substr(1, delimiter - 1);
    const bool digits =
        std::all_of(label.begin(), label.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    return digits && label.front() != '0' && ends_marker(text, delimiter) ? ListMarker::Ordered
                                                                          : ListMarker::None;
  }
  if (text.front() == '(') {
    delimiter = text.find(')');
    if (delimiter == std::string_view::npos)
      return ListMarker::None;
    label = text.substr(1, delimiter - 1);
  } else {
    const std::size_t window = std::min(text.size(), kLabelWindow);
    delimiter = text.substr(0, window).find_first_of(".)");
    if (delimiter == std::string_view::npos)
      return ListMarker::None;
    label = text.substr(0, delimiter);
    if (!std::all_of(label.begin(), label.end(), is_ascii_alnum))
      return ListMarker::None;
  }
  return is_ordered_label(label) && ends_marker(text, delimiter) ? ListMarker::Ordered
                                                                 : ListMarker::None;
}

namespace {

// The number of a decimal label opening `text`, closed by "." or ")" or, when `brackets` is set,
// also one set in square brackets, before a space or the text's end.
std::optional<unsigned> label_number(std::string_view text, bool brackets) {
  text = model::trim_start(text);
  const bool bracketed = brackets && !text.empty() && text.front() == '[';
  if (bracketed)
    text.remove_prefix(1);
  std::size_t digits = 0;
  unsigned number = 0;
  while (digits < text.size() && digits < kMaxItemNumberDigits && text[digits] >= '0' &&
         text[digits] <= '9') {
    number = number * 10 + static_cast<unsigned>(text[digits] - '0');
    ++digits;
  }
  const bool closed =
      digits < text.size() &&
      (bracketed ? text[digits] == ']' : text[digits] == '.' || text[digits] == ')');
  if (digits == 0 || !closed || !(digits + 1 == text.size() || text[digits + 1] == ' '))
    return std::nullopt;
  return number;
}

}  // namespace

std::optional<unsigned> leading_item_number(std::string_view text) {
  return label_number(text, true);
}

namespace {

// True when the text breaks off inside its sentence: it ends in a lower-case Latin word, a comma,
// or a hyphen or dash joining it to the next line ("... reaching a level of", "pages 291–").
// Scripts without letter case, or without full stops, give no such sign.
bool breaks_off_inside(std::string_view before) {
  const std::string_view last = model::trim_end(before);
  return !last.empty() && ((last.back() >= 'a' && last.back() <= 'z') || last.back() == ',' ||
                           last.back() == '-' || last.ends_with("\u2010") ||
                           last.ends_with("\u2013"));
}

}  // namespace

bool number_runs_on(std::string_view before, std::optional<unsigned> previous,
                    std::string_view line) {
  // A label in brackets opens an entry of a list of its own kind ("[1]" after "3. ..."), never a
  // wrapped line.
  const std::optional<unsigned> number = label_number(line, false);
  if (!number || !previous || *number == *previous + 1)
    return false;
  return breaks_off_inside(before);
}

bool number_ends_sentence(std::string_view before, std::string_view line) {
  return label_number(line, false).has_value() && breaks_off_inside(before);
}

namespace {

// The label of an ordered marker opening `text`, without its brackets and delimiter; empty when
// the text opens with none.
std::string_view ordered_label(std::string_view text) {
  text = model::trim_start(text);
  if (detect_list_prefix(text) != ListMarker::Ordered || text.front() == '[')
    return {};
  if (text.front() == '(')
    return text.substr(1, text.find(')') - 1);
  return text.substr(0, text.find_first_of(".)"));
}

bool all_upper(std::string_view label) {
  return std::all_of(label.begin(), label.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

bool all_lower(std::string_view label) {
  return std::all_of(label.begin(), label.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
}

// Position of a Roman numeral label in the numerals from one, or the numerals' count.
std::size_t roman_position(std::string_view label) {
  const std::string lower = model::ascii_lower(label);
  return static_cast<std::size_t>(std::find(kRomanNumerals.begin(), kRomanNumerals.end(), lower) -
                                  kRomanNumerals.begin());
}

}  // namespace

bool opens_with_letter_label(std::string_view line) {
  const std::string_view label = ordered_label(line);
  return label.size() == 1 && is_ascii_letter(label.front());
}

bool label_follows(std::string_view open, std::string_view line) {
  const std::string_view before = ordered_label(open);
  const std::string_view label = ordered_label(line);
  if (before.empty() || label.empty())
    return false;
  const bool one_case = (all_upper(before) && all_upper(label)) ||
                        (all_lower(before) && all_lower(label));
  if (!one_case)
    return false;
  if (before.size() == 1 && label.size() == 1 && is_ascii_letter(before.front()) &&
      label.front() == before.front() + 1)
    return true;
  const std::size_t position = roman_position(before);
  return position + 1 < kRomanNumerals.size() && roman_position(label) == position + 1;
}

std::optional<std::size_t> detect_definition_prefix(std::string_view text) {
  text = model::trim(text);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 >= text.size() || text[colon + 1] != ' ')
    return std::nullopt;
  const std::string_view term = model::trim(text.substr(0, colon));
  const std::string_view definition = model::trim(text.substr(colon + 2));
  if (term.empty() || model::word_count(term) >= 5 || definition.empty())
    return std::nullopt;
  return colon;
}

bool note_number_after_sentence(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && digits < 4 && text[text.size() - 1 - digits] >= '0' &&
         text[text.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 3 || text.size() < digits + 2 || text[text.size() - digits - 1] != ' ')
    return false;
  const std::string_view before = text.substr(0, text.size() - digits - 1);
  if (before.back() == '!' || before.back() == '?')
    return true;
  if (before.back() != '.')
    return false;
  std::size_t letters = 0;
  while (letters + 1 < before.size()) {
    const char ch = before[before.size() - 2 - letters];
    if (ch < 'a' || ch > 'z')
      break;
    ++letters;
  }
  return letters >= 4;
}

}  // namespace kivo::structure::detectors::list
