#include "formats/pdf/pages/text/word_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/unicode_text.hpp"

namespace kivo::formats::pdf::pages::text::word_pieces {
namespace {

bool continues_word(const types::TextSpan& before, const types::TextSpan& after,
                    const model::PageDimensions& dims) {
  // Vertical writing on a page read turned lies level like left-to-right text (the pieces of a
  // column standing on an upright page stand one under another, so never meet below).
  const bool level = before.direction == model::TextDirection::Ltr ||
                     before.direction == model::TextDirection::Ttb;
  if (before.char_positions.empty() || after.char_positions.empty() || before.mcid != after.mcid ||
      !level || after.direction != before.direction || !(dims.effective_width > 0.0f) ||
      !(dims.effective_height > 0.0f))
    return false;
  const float size = std::max(before.font_size, after.font_size);
  if (!(size > 0.0f))
    return false;
  // White space kept at either end of the positions parts two words.
  if (model::is_white_space(before.char_positions.back().ch) ||
      model::is_white_space(after.char_positions.front().ch))
    return false;
  const model::BoundingBox& last = before.char_positions.back().bbox;
  const model::BoundingBox& first = after.char_positions.front().bbox;
  const float em_x = size / dims.effective_width;
  const float em_y = size / dims.effective_height;
  const float gap = first.x - (last.x + last.width);
  const float shift = (first.y + first.height) - (last.y + last.height);
  return gap <= kMaxGapEm * em_x && gap >= -kMaxOverlapEm * em_x &&
         std::fabs(shift) <= kMaxBaselineShiftEm * em_y;
}

// True when the piece is an index set smaller than the piece beside it: digits, with the commas,
// periods and signs between them ("16", "23,1", "+"), set in a smaller size.
bool is_index_of(const types::TextSpan& piece, const types::TextSpan& other) {
  if (!(piece.font_size < other.font_size) || piece.char_positions.empty())
    return false;
  return std::all_of(piece.char_positions.begin(), piece.char_positions.end(), [](const auto& pos) {
    const char32_t ch = pos.ch;
    return (ch >= U'0' && ch <= U'9') || ch == U',' || ch == U'.' || ch == U'+' || ch == U'-' ||
           ch == U'\u2212' || ch == U'\u2032';
  });
}

void join(types::TextSpan& before, types::TextSpan&& after) {
  // A word takes its font from the piece with more characters, unless that piece is an index
  // lowered or raised beside the word's letters ("T" and "16").
  const bool takes_after = after.char_positions.size() > before.char_positions.size()
                               ? !is_index_of(after, before)
                               : is_index_of(before, after);
  if (takes_after) {
    before.font_name = std::move(after.font_name);
    before.font_size = after.font_size;
    before.bold = after.bold;
    before.italic = after.italic;
    before.color = after.color;
  }
  before.text += after.text;
  before.char_positions.insert(before.char_positions.end(),
                               std::make_move_iterator(after.char_positions.begin()),
                               std::make_move_iterator(after.char_positions.end()));
  before.bbox = model::box_union(before.bbox, after.bbox);
}

}  // namespace

std::vector<types::TextSpan> join_word_pieces(std::vector<types::TextSpan> spans,
                                              const model::PageDimensions& dims) {
  if (spans.size() < 2)
    return spans;
  std::vector<types::TextSpan> out;
  out.reserve(spans.size());
  for (types::TextSpan& span : spans) {
    if (!out.empty() && continues_word(out.back(), span, dims)) {
      join(out.back(), std::move(span));
      continue;
    }
    out.push_back(std::move(span));
  }
  return out;
}

}  // namespace kivo::formats::pdf::pages::text::word_pieces
