/*
 * Builds single primitives for the tests, each with its kind's payload, a box and a page number
 * that defaults to 0. Text is given font size 10 unless a test changes it afterwards. Lines and
 * rectangles get only a box, while segment() also records end points and stroke width. Hints come
 * as format hints at full confidence or as heuristic hints that name a detector.
 */
#pragma once
// Builders for the structure engine's unit tests: small primitives placed on a page.

#include <cstdint>
#include <string>
#include <utility>

#include "model/hints.hpp"
#include "model/primitives.hpp"

namespace kivo::structure::testing {

// The fields are copied as given and never checked, so tests can pass NaN, negative or zero sizes
// to reach the code's edge cases.
inline model::BoundingBox box(float x, float y, float width, float height) {
  model::BoundingBox out;
  out.x = x;
  out.y = y;
  out.width = width;
  out.height = height;
  return out;
}

// Tests that need another size change it afterwards through text(), as sized_text() does.
inline model::Primitive text(std::string content, model::BoundingBox bbox, std::uint32_t page = 0,
                             model::TextDirection direction = model::TextDirection::Ltr) {
  model::primitive_kind::Text payload;
  payload.content = std::move(content);
  payload.font_size = 10.0f;
  payload.direction = direction;
  model::Primitive primitive;
  primitive.kind = std::move(payload);
  primitive.bbox = bbox;
  primitive.page = page;
  return primitive;
}

// Content and box stay fixed, so only the font size and page differ between the primitives it
// makes.
inline model::Primitive sized_text(float font_size, std::uint32_t page = 0) {
  model::Primitive primitive = text("x", box(0.1f, 0.1f, 0.1f, 0.02f), page);
  primitive.text()->font_size = font_size;
  return primitive;
}

// The Line payload is left default-built, so its end points and stroke width do not follow the
// box.
inline model::Primitive line(model::BoundingBox bbox, std::uint32_t page = 0) {
  model::Primitive primitive;
  primitive.kind = model::primitive_kind::Line{};
  primitive.bbox = bbox;
  primitive.page = page;
  return primitive;
}

// A straight stroke from (x1, y1) to (x2, y2) of the given width; its box spans the end points.
inline model::Primitive segment(float x1, float y1, float x2, float y2, float width = 0.001f,
                                std::uint32_t page = 0) {
  model::primitive_kind::Line payload;
  payload.start = {x1, y1};
  payload.end = {x2, y2};
  payload.width = width;
  model::Primitive primitive;
  primitive.kind = payload;
  // The box takes the smaller coordinate and the absolute difference on each axis, so swapped end
  // points give the same box; for example, (0.3, 0.2) to (0.1, 0.2) gives x 0.1, width 0.2, height
  // 0.
  primitive.bbox = box(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 - x1 : x1 - x2,
                       y1 < y2 ? y2 - y1 : y1 - y2);
  primitive.page = page;
  return primitive;
}

inline model::Primitive rectangle(model::BoundingBox bbox, std::uint32_t page = 0) {
  model::Primitive primitive;
  primitive.kind = model::primitive_kind::Rectangle{};
  primitive.bbox = bbox;
  primitive.page = page;
  return primitive;
}

// Confidence is fixed at 1.0.
inline model::SemanticHint format_hint(model::HintKind kind = model::hint_kind::Paragraph{}) {
  return model::SemanticHint::from_format(std::move(kind), 1.0f);
}

// The detector name is passed through as given; it is "test" unless a test names another.
inline model::SemanticHint heuristic_hint(float confidence, std::string detector = "test",
                                          model::HintKind kind = model::hint_kind::Paragraph{}) {
  return model::SemanticHint::from_heuristic(std::move(kind), confidence, detector);
}

// Text content of a primitive, or "" for other kinds.
inline std::string content_of(const model::Primitive& primitive) {
  const auto* payload = primitive.text();
  return payload != nullptr ? payload->content : std::string();
}

}  // namespace kivo::structure::testing
