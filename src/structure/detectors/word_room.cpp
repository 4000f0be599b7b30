/*
 * Decodes the trimmed text as UTF-8, counts its characters and the run of them before the first
 * white space, and scales both by the text's average character width.
 */
#include "structure/detectors/word_room.hpp"

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::detectors {

WordRoom word_room(std::string_view text, float width) {
  text = model::trim(text);
  std::size_t chars = 0;
  std::size_t word_chars = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const model::DecodedChar decoded = model::decode_char(text, pos);
    // `word_chars` grows only while it still equals `chars`, so it stops at the first white space.
    // Example: "ab cd" at width 0.1 gives 5 chars, 2 word chars, char width 0.02, and first word
    // 0.06.
    if (word_chars == chars && !model::is_white_space(decoded.code_point))
      ++word_chars;
    ++chars;
    pos += decoded.length;
  }
  if (chars == 0)
    return {};
  const float char_width = width / static_cast<float>(chars);
  return {char_width * static_cast<float>(word_chars + 1), char_width};
}

}  // namespace kivo::structure::detectors
