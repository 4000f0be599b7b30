#pragma once
// Internal to the engine: the text a viewer shows for a free-text annotation that carries no
// appearance of its own, built from its /Contents as the viewer lays it out in its /Rect.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::engine::detail {

// How a free-text annotation places its text: its box (user space, y upward), the font size its
// default appearance sets and its quadding (/Q: 0 left, 1 centred, 2 right).
struct FreeTextFrame {
  Box rect;
  float font_size = 12.0F;
  int quadding = 0;
};

// The characters of `contents` (UTF-8) laid out in the frame as a viewer shows them: lines broken
// at its line ends and, between words, where the next word would run past the box's right edge;
// each line in the order the eye sees it (right-to-left runs turned), from the top of the box
// down. A glyph is taken as half an em wide (a space, a quarter): the box, not the font, decides
// where the lines break. Characters carry no font (`font` is left 0) and are painted black.
// May throw std::bad_alloc.
std::vector<TextChar> lay_out_free_text(std::string_view contents, const FreeTextFrame& frame);

// The font size a default appearance string (/DA, "/Helv 10 Tf 0 g") sets, or `fallback` when it
// sets none (or 0: the automatic size).
float default_appearance_size(std::string_view appearance, float fallback) noexcept;

}  // namespace kivo::formats::pdf::engine::detail
