#pragma once
// Backdrops: boxes and thick bars drawn behind text, as opposed to rules that part it.

#include "model/primitives.hpp"

namespace kivo::structure::layout {

// True for a filled or framed box, or a bar drawn as a thick stroke, as tall as a line of text or
// taller (at least 0.008 of the page, about 6 points on a letter page): a backdrop behind a line (a
// highlight, a white bar a producer lays under every line) or around a block, which parts no
// paragraph, unlike a rule.
bool is_backdrop(const model::Primitive& primitive);

// True for a thin stroke (a line or a rectangle at most a quarter of the text's height) whose top
// lies in the second quarter of `text`'s height, `text` a row of text drawn just before it, across
// part of the row and reaching past one of its ends by half the row's height or more: the edge of
// a frame drawn through the row's glyphs (a turned box's corner reaching into another box's side),
// sorted after the row by its top. It stands above the row's baseline, so it parts the row from
// none of the lines under it. A stroke within the row's ends may underline other text drawn over
// the row; one in the top quarter of a tall line box is the rule over the row.
bool crosses_row_glyphs(const model::Primitive& stroke, const model::BoundingBox& text);

}  // namespace kivo::structure::layout
