/*
 * Converts page-local source coordinates into page fractions and formats the geometry types as
 * text. Both normalize methods take the same path: subtract the crop box origin, optionally flip y
 * against the crop height, remap for a rotation of 90, 180 or 270, then divide by the effective
 * size and clamp each value. The stream operators reuse the string forms.
 */
#include "model/geometry.hpp"

#include <cmath>
#include <ostream>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::model {
namespace {

// Clamp to 0..1; NaN passes unchanged.
float clamp_unit(float value) {
  if (value < 0.0f)
    return 0.0f;
  if (value > 1.0f)
    return 1.0f;
  return value;
}

}  // namespace

BoundingBox PageDimensions::normalize_bbox(bool flip_y, float x, float y, float width,
                                           float height) const noexcept {
  const RawBox& crop = crop_box;
  const float rx = x - crop.x;
  // With flip_y the box's top edge, y + height, is measured down from the crop top: on a 612x792
  // page, y 700 and height 20 give 792 - 720 = 72.
  const float ry = flip_y ? crop.height - ((y + height) - crop.y) : y - crop.y;
  // Rotations map the box's own origin corner; the box is not shifted by its extent.
  float out_x = rx;
  float out_y = ry;
  float out_w = width;
  float out_h = height;
  // Rotation 90 on that page with box {72, 100, 100, 20}: rx 72 and ry 100 become x 100 and y 612
  // - 72 = 540, and width and height swap to 20 and 100.
  switch (rotation) {
    case 90:
      out_x = ry;
      out_y = crop.width - rx;
      out_w = height;
      out_h = width;
      break;
    case 180:
      out_x = crop.width - rx;
      out_y = crop.height - ry;
      break;
    case 270:
      out_x = crop.height - ry;
      out_y = rx;
      out_w = height;
      out_h = width;
      break;
    default: break;
  }
  // Each value is divided by the effective size whatever the rotation, so a rotated coordinate can
  // pass 1 before the clamp. A zero effective size gives infinities that clamp to 0 or 1, or NaN
  // for 0/0.
  return BoundingBox{clamp_unit(out_x / effective_width), clamp_unit(out_y / effective_height),
                     clamp_unit(out_w / effective_width), clamp_unit(out_h / effective_height)};
}

Point PageDimensions::normalize_point(bool flip_y, float x, float y) const noexcept {
  const RawBox& crop = crop_box;
  const float px = x - crop.x;
  float py = y - crop.y;
  // A point has no height, so the flip is only its distance from the crop top, unlike the top-edge
  // flip in normalize_bbox.
  if (flip_y)
    py = crop.height - py;
  float first = px;
  float second = py;
  switch (rotation) {
    case 90:
      first = py;
      second = crop.width - px;
      break;
    case 180:
      first = crop.width - px;
      second = crop.height - py;
      break;
    case 270:
      first = crop.height - py;
      second = px;
      break;
    default: break;
  }
  return Point{clamp_unit(first / effective_width), clamp_unit(second / effective_height)};
}

BoundingBox box_union(const BoundingBox& a, const BoundingBox& b) noexcept {
  const float left = std::fmin(a.x, b.x);
  const float top = std::fmin(a.y, b.y);
  // Each outer edge is an origin plus its extent, and the size is the span between the outer
  // edges: {0.1, 0.2, 0.3, 0.1} and {0.3, 0.1, 0.2, 0.4} give {0.1, 0.1, 0.4, 0.4}.
  const float right = std::fmax(a.x + a.width, b.x + b.width);
  const float bottom = std::fmax(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

std::string to_string(const BoundingBox& box) {
  std::string out = "[(";
  append_fixed_text(out, box.x, 3);
  out += ", ";
  append_fixed_text(out, box.y, 3);
  out += ") ";
  append_float_text(out, box.width);
  out += 'x';
  append_float_text(out, box.height);
  out += ']';
  return out;
}

std::string to_string(const Point& point) {
  return str_cat("(", float_text(point.x), ", ", float_text(point.y), ")");
}

std::string to_string(const PageDimensions& dims) {
  return str_cat("Page(", float_text(dims.effective_width), "x", float_text(dims.effective_height),
                 ", rot=", std::to_string(dims.rotation), "\u00B0)");
}

std::string debug_string(const RawBox& box) {
  return str_cat("RawBox { x: ", float_text(box.x), ", y: ", float_text(box.y),
                 ", width: ", float_text(box.width), ", height: ", float_text(box.height), " }");
}

std::string debug_string(const PageDimensions& dims) {
  return str_cat("PageDimensions { media_box: ", debug_string(dims.media_box),
                 ", crop_box: ", debug_string(dims.crop_box),
                 ", rotation: ", std::to_string(dims.rotation),
                 ", effective_width: ", float_text(dims.effective_width),
                 ", effective_height: ", float_text(dims.effective_height), " }");
}

std::ostream& operator<<(std::ostream& os, const BoundingBox& box) {
  return os << to_string(box);
}
// RawBox has no to_string of its own, so its stream form is the debug form.
std::ostream& operator<<(std::ostream& os, const RawBox& box) {
  return os << debug_string(box);
}
std::ostream& operator<<(std::ostream& os, const Point& point) {
  return os << to_string(point);
}
std::ostream& operator<<(std::ostream& os, const PageDimensions& dims) {
  return os << to_string(dims);
}

}  // namespace kivo::model
