/*
 * Implements trimming and the text tests over UTF-8 by walking characters with decode_char and
 * previous_char_start, so an ill-formed byte counts as one character and is never white space.
 * Character classes other than white space come from ICU's u_charType, u_ispunct and
 * u_isULowercase. The trims return views into their argument, and both soft-hyphen functions
 * rewrite their line in place through drawn_reading.
 */
#include "model/unicode_text.hpp"

#include <cstdint>
#include <utility>

#include <unicode/uchar.h>

#include "model/utf8.hpp"

namespace kivo::model {

bool is_combining_mark(char32_t ch) noexcept {
  if (ch < 0x300)  // nothing below the combining diacritics block is a mark
    return false;
  const std::int8_t type = u_charType(static_cast<UChar32>(ch));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool is_punctuation(char32_t ch) noexcept {
  return u_ispunct(static_cast<UChar32>(ch)) != 0;
}

void read_drawn_soft_hyphens(std::u32string& line) {
  for (std::size_t idx = 0; idx + 1 < line.size(); ++idx)
    line[idx] = drawn_reading(line[idx], line[idx + 1]);
}

void read_drawn_soft_hyphens(std::string& line) {
  constexpr std::string_view kSoftHyphenBytes = "\xC2\xAD";
  // A line without a soft hyphen returns at once; otherwise the bytes before the first one are
  // copied as they stand.
  std::size_t pos = line.find(kSoftHyphenBytes);
  if (pos == std::string::npos)
    return;
  std::string out(line, 0, pos);
  while (pos < line.size()) {
    const DecodedChar decoded = decode_char(line, pos);
    const std::size_t next = pos + decoded.length;
    if (decoded.code_point == kSoftHyphen) {
      // The next character is decoded only to test it, and U'\0' marks the line's end, so a
      // trailing soft hyphen is kept.
      const char32_t after = next < line.size() ? decode_char(line, next).code_point : U'\0';
      if (drawn_reading(kSoftHyphen, after) == U'-') {
        out += '-';
        pos = next;
        continue;
      }
    }
    // Every other character, ill-formed bytes included, is copied byte for byte, so only soft
    // hyphens change.
    out.append(line, pos, decoded.length);
    pos = next;
  }
  line = std::move(out);
}

std::string_view trim_start(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const DecodedChar decoded = decode_char(text, begin);
    if (!is_white_space(decoded.code_point))
      break;
    begin += decoded.length;
  }
  return text.substr(begin);
}

std::string_view trim_end(std::string_view text) noexcept {
  std::size_t end = text.size();
  while (end > 0) {
    // Steps back one whole character, so a multibyte space such as U+3000 is removed at once
    // rather than byte by byte.
    const std::size_t start = previous_char_start(text, end);
    if (!is_white_space(decode_char(text, start).code_point))
      break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) noexcept {
  return trim_end(trim_start(text));
}

bool is_text_rule(std::string_view text) noexcept {
  constexpr std::size_t kMinRuleChars = 3;
  std::size_t dashes = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_char(text, pos);
    pos += decoded.length;
    const char32_t ch = decoded.code_point;
    if (ch == U'-' || ch == U'=' || ch == U'_' || ch == 0x2500 || ch == 0x2501 || ch == 0x2550) {
      ++dashes;
    } else if (!is_white_space(ch)) {
      return false;
    }
  }
  // For example, "- - -" counts three dashes and passes, "--" counts two and fails, and empty text
  // fails.
  return dashes >= kMinRuleChars;
}

bool is_blank(std::string_view text) noexcept {
  return trim_start(text).empty();
}

std::size_t word_count(std::string_view text) noexcept {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_char(text, pos);
    pos += decoded.length;
    const bool space = is_white_space(decoded.code_point);
    if (!space && !in_word)
      ++words;
    in_word = !space;
  }
  return words;
}

bool ends_sentence(std::string_view text) noexcept {
  text = trim_end(text);
  while (!text.empty()) {
    const std::size_t start = previous_char_start(text, text.size());
    const char32_t ch = decode_char(text, start).code_point;
    if (ch == U'.' || ch == U'!' || ch == U'?' || ch == U':')
      return true;
    if (ch != U')' && ch != U']' && ch != U'"' && ch != U'\'' && ch != U'\u2019' && ch != U'\u201D')
      return false;
    text = text.substr(0, start);
  }
  return false;
}

bool starts_lower_case(std::string_view text) noexcept {
  text = trim_start(text);
  return !text.empty() && u_isULowercase(static_cast<UChar32>(decode_char(text, 0).code_point));
}

}  // namespace kivo::model
