#pragma once
// Internal to the engine: what of a form field's value the library is given to draw afresh
// (field_appearances.cpp). Plain text work, no library calls.
//
// The library lays a multi-line value out one line at a time, and each line scans the rest of the
// value to its end, so that a value of many short lines costs time by the square of its length.
// Only the lines the field's box can show are given to it; lines below the box would be cut by the
// box anyway, so nothing that shows is lost.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kivo::formats::pdf::engine::detail {

// The size a field's value is drawn at when its default appearance leaves it to the viewer (a
// size of 0) in a multi-line field: the library's own choice.
inline constexpr float kAutomaticMultiLineSize = 12.0F;

// The field's box and the size its value is drawn at, in points.
struct FieldBox {
  float width = 0.0F;
  float height = 0.0F;
  float font_size = kAutomaticMultiLineSize;  // > 0
};

// The start of a multi-line value to hand to the library.
struct ShownPart {
  std::size_t bytes = 0;   // the length of that start, at a line's start or the value's end
  bool cut_short = false;  // the work bound ended it before the lines the box shows
  std::size_t work = 0;    // the library's layout work for it: lines times bytes
};

// The start of `value` holding every line (as the library breaks a value into lines: at line
// breaks, and at spaces past the box's width) that the box can show, reckoned so that no line
// that shows is left out: letters taken as narrow as the narrowest, lines as close as they can
// stand. Ends sooner, with `cut_short`, where laying out more would cost more than `work_allowed`
// (the first line is always given).
ShownPart shown_part(std::string_view value, const FieldBox& box, std::size_t work_allowed);

// The font size set by a default appearance string (e.g. "/Helv -5 Tf 0 g") when no text can be
// drawn at it in a field whose box is `box_side` points on its longer side: negative, not a number,
// infinite or larger than the box. Nothing when the size is usable or the string sets none.
// Tokens are read as the library reads them: split at white space, a Tf taking the first number
// since the operator before it.
struct FontSizeToken {
  std::size_t offset = 0;  // of the size's token in the string
  std::size_t length = 0;
  float size = 0.0F;  // as read
};
std::optional<FontSizeToken> broken_font_size(std::string_view appearance, float box_side) noexcept;

}  // namespace kivo::formats::pdf::engine::detail
