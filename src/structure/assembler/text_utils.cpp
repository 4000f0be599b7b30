#include "structure/assembler/text_utils.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::assembler {

bool is_lowercase_char(char32_t ch) {
  return u_isULowercase(static_cast<UChar32>(ch)) != 0;
}

std::optional<char32_t> first_char(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  return model::decode_char(text, 0).code_point;
}

bool starts_with_white(std::string_view text) {
  return !text.empty() && model::is_white_space(model::decode_char(text, 0).code_point);
}

bool ends_with_white(std::string_view text) {
  return !text.empty() &&
         model::is_white_space(
             model::decode_char(text, model::previous_char_start(text, text.size())).code_point);
}

void append_element_text(std::string& text, std::string_view more) {
  if (!text.empty() && !more.empty() && !ends_with_white(text) && !starts_with_white(more)) {
    bool hyphenated = false;
    const std::size_t last = model::previous_char_start(text, text.size());
    const char32_t last_ch = model::decode_char(text, last).code_point;
    if ((last_ch == U'-' || last_ch == U'\u2010') && last > 0) {
      const char32_t before =
          model::decode_char(text, model::previous_char_start(text, last)).code_point;
      const std::optional<char32_t> next = first_char(more);
      hyphenated = u_isalpha(static_cast<UChar32>(before)) != 0 && next &&
                   u_isalpha(static_cast<UChar32>(*next)) != 0;
    }
    if (!hyphenated)
      text += ' ';
  }
  text += more;
}

namespace {

// Two pieces whose boxes overlap vertically by more than this share of the lower height stand
// on one line.
constexpr float kSameLineOverlap = 0.5f;
// Pieces of one line closer than this share of their height (about 0.1 em on an upright page;
// word spaces are 0.25 em and more) touch: the glyphs of one word, a word and its punctuation.
constexpr float kTouchingGap = 0.15f;

}  // namespace

void append_element_piece(std::string& text, std::string_view more, const model::BoundingBox& last,
                          const model::BoundingBox& box, bool line_breaks) {
  const float overlap =
      std::min(last.y + last.height, box.y + box.height) - std::max(last.y, box.y);
  const float height = std::min(last.height, box.height);
  const bool same_line = overlap > kSameLineOverlap * height && box.x >= last.x;
  const float gap = box.x - (last.x + last.width);
  if (same_line && gap <= kTouchingGap * height) {
    text += more;
    return;
  }
  if (!line_breaks) {
    append_element_text(text, more);
    return;
  }
  if (!text.empty() && !more.empty())
    text += same_line ? ' ' : '\n';
  text += more;
}

std::string_view last_word(std::string_view text) {
  std::size_t word_start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const model::DecodedChar decoded = model::decode_char(text, pos);
    pos += decoded.length;
    if (model::is_white_space(decoded.code_point))
      word_start = pos;
  }
  return text.substr(word_start);
}

}  // namespace kivo::structure::assembler
