/*
 * Classifies drawn rectangles and lines against text: is_backdrop marks shapes tall enough to lie
 * behind a text line, and crosses_row_glyphs marks thin strokes whose top lies in a row's second
 * quarter and which run past one of the row's ends.
 */
#include "structure/layout/backdrop.hpp"

namespace kivo::structure::layout {

namespace {
constexpr float kMinBackdropHeight = 0.008f;
}  // namespace

bool is_backdrop(const model::Primitive& primitive) {
  // Written as a negation so that a NaN height is rejected too.
  if (!(primitive.bbox.height >= kMinBackdropHeight))
    return false;
  return primitive.kind.is<model::PrimitiveKind::Rectangle>() ||
         (primitive.kind.is<model::PrimitiveKind::Line>() &&
          primitive.bbox.width > primitive.bbox.height);
}

bool crosses_row_glyphs(const model::Primitive& stroke, const model::BoundingBox& text) {
  constexpr float kMaxStrokeShare = 0.25f;  // of the text's height, as for an underline
  if (!stroke.kind.is<model::PrimitiveKind::Line>() &&
      !stroke.kind.is<model::PrimitiveKind::Rectangle>())
    return false;
  const model::BoundingBox& box = stroke.bbox;
  const float reach = 0.5f * text.height;  // past either end of the row
  // Example: a row at y 0.1 with height 0.01 accepts a stroke at most 0.0025 tall with its top in
  // [0.1025, 0.105), overlapping the row across x and reaching more than 0.005 past its left or
  // right end.
  return text.height > 0.0f && box.height <= kMaxStrokeShare * text.height &&
         box.y >= text.y + 0.25f * text.height && box.y < text.y + 0.5f * text.height &&
         box.x < text.x + text.width && box.x + box.width > text.x &&
         (box.x < text.x - reach || box.x + box.width > text.x + text.width + reach);
}

}  // namespace kivo::structure::layout
