#include "structure/assembler/text_utils.hpp"

#include <unicode/uchar.h>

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
