#include "structure/assembler/text_utils.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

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

void join_line(std::string& text, std::string_view more, bool new_line) {
  if (text.empty() || more.empty()) {
    text += more;
    return;
  }
  if (new_line) {
    const std::size_t last = model::previous_char_start(text, text.size());
    const char32_t last_ch = model::decode_char(text, last).code_point;
    if (last_ch == U'\u00AD') {
      text.erase(last);
      text += more;
      return;
    }
    // A soft hyphen shows only where a word was broken at the line's end.
    if ((last_ch == U'-' || last_ch == U'\u2010' || last_ch == U'\u00AD') && last > 0) {
      const char32_t before =
          model::decode_char(text, model::previous_char_start(text, last)).code_point;
      const std::optional<char32_t> next = first_char(more);
      if (u_isalpha(static_cast<UChar32>(before)) != 0 && next &&
          u_isalpha(static_cast<UChar32>(*next)) != 0) {
        if (is_lowercase_char(*next))
          text.erase(last);
        text += more;
        return;
      }
    }
  }
  if (!ends_with_white(text) && !starts_with_white(more))
    text += ' ';
  text += more;
}

void append_element_text(std::string& text, std::string_view more) {
  if (!text.empty() && !more.empty() && !ends_with_white(text) && !starts_with_white(more)) {
    bool hyphenated = false;
    const std::size_t last = model::previous_char_start(text, text.size());
    const char32_t last_ch = model::decode_char(text, last).code_point;
    // A soft hyphen shows only where a word was broken at the line's end.
    if ((last_ch == U'-' || last_ch == U'\u2010' || last_ch == U'\u00AD') && last > 0) {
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

// Pieces of one line whose visible characters stand closer than this share of their mean
// character width (about 0.05 em) touch: the glyphs of one word, a word and its punctuation. A word
// space is about half a mean character width.
constexpr float kTouchingGap = 0.1f;
// A letter kerned under its neighbour starts at least this share of a character past the
// neighbour's left edge; a copy drawn over a letter to embolden it starts about at it.
constexpr float kKernedStart = 0.2f;

}  // namespace

PieceEdges piece_edges(const model::Primitive& primitive) {
  PieceEdges edges;
  edges.box = primitive.bbox;
  edges.ink_left = primitive.bbox.x;
  edges.ink_right = primitive.bbox.x + primitive.bbox.width;
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr)
    return edges;
  std::size_t visible = 0;  // characters from the first visible one to the last
  bool has_positions = false;
  if (text->char_positions && !text->char_positions->empty()) {
    const std::vector<model::CharPosition>& positions = *text->char_positions;
    std::size_t first = 0;
    while (first < positions.size() && model::is_white_space(positions[first].ch))
      ++first;
    std::size_t end = positions.size();
    while (end > first && model::is_white_space(positions[end - 1].ch))
      --end;
    if (first < end) {
      edges.ink_left = positions[first].bbox.x;
      edges.ink_right = positions[end - 1].bbox.x + positions[end - 1].bbox.width;
      edges.last_char_left = positions[end - 1].bbox.x;
      has_positions = true;
      edges.white_before = first > 0;
      edges.white_after = end < positions.size();
      visible = end - first;
    }
  } else {
    visible = model::utf8_char_count(text->content);
  }
  edges.white_before = edges.white_before || starts_with_white(text->content);
  edges.white_after = edges.white_after || ends_with_white(text->content);
  // A text laid on a sheet's grid fills its cell: the box edges are the cell's walls, not ink, so
  // two neighbouring cells never touch as pieces of one word.
  if (primitive.geometry.space == model::GeometrySpace::LogicalGrid)
    return edges;
  if (visible > 0)
    edges.char_width =
        std::max(edges.ink_right - edges.ink_left, 0.0f) / static_cast<float>(visible);
  if (!has_positions)
    edges.last_char_left = edges.ink_right - edges.char_width;
  return edges;
}

namespace {

// Whether `next` lies on the line of `last`, to its right.
bool on_same_line(const PieceEdges& last, const PieceEdges& next) {
  return model::share_a_line(last.box, next.box) && next.ink_left >= last.ink_left;
}

}  // namespace

bool pieces_touch(const PieceEdges& last, const PieceEdges& next) {
  const float char_width = std::min(last.char_width, next.char_width);
  const float gap = next.ink_left - last.ink_right;
  // Pieces drawn over each other by half a character or more are no neighbours on a line.
  return !last.white_after && !next.white_before && char_width > 0.0f &&
         gap <= kTouchingGap * char_width && gap > -0.5f * char_width && on_same_line(last, next);
}

bool pieces_abut(const PieceEdges& last, const PieceEdges& next) {
  const float char_width = std::min(last.char_width, next.char_width);
  return !last.white_after && !next.white_before && char_width > 0.0f &&
         next.ink_left > last.ink_left &&
         next.ink_left - last.ink_right <= kTouchingGap * char_width &&
         next.ink_left - last.last_char_left >= kKernedStart * last.char_width &&
         next.ink_right > last.ink_right + 0.5f * char_width && on_same_line(last, next);
}

bool pieces_kern_in(const PieceEdges& last, const PieceEdges& next) {
  return !last.white_after && !next.white_before && next.ink_left > last.ink_left &&
         next.ink_left < last.ink_right && next.ink_right > last.ink_right &&
         next.ink_left - last.last_char_left >= kKernedStart * last.char_width &&
         on_same_line(last, next);
}

namespace {

// A sub- or superscript is at most this share of its base's size, and at least the next one (far
// smaller text beside a large glyph is text of its own).
constexpr float kScriptSize = 0.85f;
constexpr float kMinScriptSize = 0.4f;
// Of the base's box height: the least shift of a script's baseline (about 0.12 of the size, a box
// being about a third taller than its font size), and how far a box reaches below its baseline.
constexpr float kScriptShift = 0.09f;
constexpr float kBoxDescent = 0.2f;
// Of the smaller mean character width of the two pieces: the widest gap between a base and its
// script (a word space is about half a character; a lone wide sign's width is no measure of its
// font's characters).
constexpr float kScriptGap = 0.35f;
// Pieces whose font sizes differ by less than this many points are set in one size.
constexpr float kSameWordSizePt = 0.5f;

}  // namespace

bool script_after(const PieceEdges& last, float last_size, const PieceEdges& next,
                  float next_size) {
  if (!(next_size < kScriptSize * last_size && next_size >= kMinScriptSize * last_size))
    return false;
  if (last.white_after || next.white_before || !(last.char_width > 0.0f))
    return false;
  const model::BoundingBox& base = last.box;
  const model::BoundingBox& script = next.box;
  const bool overlap = script.y < base.y + base.height && base.y < script.y + script.height;
  const float shift = (script.y + script.height) - (base.y + base.height) -
                      kBoxDescent * (script.height - base.height);
  const float gap = next.ink_left - last.ink_right;
  const float char_width = std::min(last.char_width, next.char_width);
  return overlap && std::fabs(shift) >= kScriptShift * base.height &&
         gap <= kScriptGap * char_width && gap >= -0.5f * last.char_width &&
         next.ink_right > last.ink_right;
}

bool goes_on_script(const PieceEdges& script, const PieceEdges& next) {
  const float gap = next.ink_left - script.ink_right;
  return !script.white_after && !next.white_before && script.char_width > 0.0f &&
         gap <= kScriptGap * script.char_width && gap >= -0.5f * script.char_width &&
         on_same_line(script, next);
}

ScriptJoin script_join(const LastPiece& last, const PieceEdges& next,
                       std::optional<float> next_size) {
  ScriptJoin join;
  const bool raised = !last.script && last.size && next_size &&
                      script_after(last.edges, *last.size, next, *next_size);
  const bool with_script = last.script && goes_on_script(last.edges, next);
  join.on_word = raised || with_script;
  join.script = raised || (with_script && last.size && next_size &&
                           std::fabs(*last.size - *next_size) < kSameWordSizePt);
  return join;
}

void join_piece(std::string& text, std::string_view more, LastPiece& last, const PieceEdges& next,
                std::optional<float> next_size, bool new_line) {
  const ScriptJoin join = script_join(last, next, next_size);
  if (join.on_word)
    text += more;
  else
    join_line(text, more, new_line);
  last = LastPiece{next, next_size, join.script};
}

void append_element_piece(std::string& text, std::string_view more, const PieceEdges& last,
                          const PieceEdges& next, bool line_breaks) {
  const bool same_line = on_same_line(last, next);
  if (pieces_touch(last, next)) {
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

void drop_soft_hyphens(std::string& text) {
  constexpr std::string_view kSoftHyphen = "\u00AD";
  for (std::size_t pos = text.find(kSoftHyphen); pos != std::string::npos;
       pos = text.find(kSoftHyphen, pos)) {
    text.erase(pos, kSoftHyphen.size());
  }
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
