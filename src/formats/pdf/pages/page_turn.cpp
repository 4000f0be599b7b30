/*
 * Turns a page's capture and dimensions clockwise by quarter turns about the crop box. turn_point
 * is the one mapping of a point; turn_box and turn_line carry a box through two opposite corners,
 * and turn_angle subtracts 90 degrees per turn. upright_turns picks the count from the characters,
 * and turn_content applies it in place. turned_dimensions, turned_box and turn_fractions must get
 * the same count so that every box lies in the same turned page.
 */
#include "formats/pdf/pages/page_turn.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/pdf/pages/text/turned_runs.hpp"

namespace kivo::formats::pdf::pages::page_turn {
namespace {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// One point of the page (user space, y upward) in the page turned clockwise by `turns` quarters
// about the crop box, whose turned copy starts at the origin.
Point turn_point(Point p, const model::RawBox& crop, std::uint8_t turns) {
  // With crop {10, 20, 800, 600} and one turn, the bottom-left corner (10, 20) goes to (0, 800)
  // and the top-right corner (810, 620) to (600, 0), inside a 600 by 800 page.
  const double left = crop.x;
  const double bottom = crop.y;
  const double right = left + crop.width;
  const double top = bottom + crop.height;
  switch (turns % 4) {
    case 1: return {p.y - bottom, right - p.x};
    case 2: return {right - p.x, top - p.y};
    case 3: return {top - p.y, p.x - left};
    default: return {p.x - left, p.y - bottom};
  }
}

engine::Box turn_box(const engine::Box& box, const model::RawBox& crop, std::uint8_t turns) {
  const Point a = turn_point({box.x, box.y}, crop, turns);
  const Point b = turn_point({box.x + box.width, box.y + box.height}, crop, turns);
  // Corners swap places under a turn, so min and fabs rebuild a box of non-negative size. In that
  // crop, one turn of {110, 70, 200, 30} gives corners (50, 700) and (80, 500), so the result is
  // {50, 500, 30, 200}.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// A line keeps its direction: it runs from (x, y) to (x + width, y + height).
engine::Box turn_line(const engine::Box& box, const model::RawBox& crop, std::uint8_t turns) {
  const Point a = turn_point({box.x, box.y}, crop, turns);
  const Point b = turn_point({box.x + box.width, box.y + box.height}, crop, turns);
  // Sizes stay signed: in that crop, a rightward line {100, 100, 50, 0} turned once runs from (80,
  // 710) to (80, 660), giving {80, 710, 0, -50}.
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// An angle in degrees turned clockwise by `turns` quarters, into (-180, 180].
float turn_angle(float degrees, std::uint8_t turns) {
  if (!std::isfinite(degrees))
    return degrees;
  // A 90-degree run turned once gives 0; a -90 run turned three times gives fmod(-360, 360), a
  // zero.
  float out = std::fmod(degrees - 90.0f * static_cast<float>(turns % 4), 360.0f);
  if (out <= -180.0f)
    out += 360.0f;
  else if (out > 180.0f)
    out -= 360.0f;
  return out;
}

model::RawBox turn_raw(const model::RawBox& box, const model::RawBox& crop, std::uint8_t turns) {
  const engine::Box turned = turn_box({box.x, box.y, box.width, box.height}, crop, turns);
  return {static_cast<float>(turned.x), static_cast<float>(turned.y),
          static_cast<float>(turned.width), static_cast<float>(turned.height)};
}

}  // namespace

std::uint8_t upright_turns(const engine::PageContent& content) {
  return text::turned_runs::reading_quarter(content.chars);
}

void turn_content(engine::PageContent& content, const model::PageDimensions& dims,
                  std::uint8_t turns) {
  // With no turn the capture is left where it is, not shifted to the crop box's origin.
  turns %= 4;
  if (turns == 0)
    return;
  const model::RawBox& crop = dims.crop_box;
  for (engine::TextChar& ch : content.chars) {
    const Point origin = turn_point({ch.origin_x, ch.origin_y}, crop, turns);
    ch.origin_x = origin.x;
    ch.origin_y = origin.y;
    ch.box = turn_box(ch.box, crop, turns);
    ch.rotation = turn_angle(ch.rotation, turns);
  }
  for (engine::TextSpan& span : content.spans) {
    span.box = turn_box(span.box, crop, turns);
    span.rotation = turn_angle(span.rotation, turns);
  }
  for (engine::PathRecord& path : content.paths)
    path.box = turn_box(path.box, crop, turns);
  for (std::vector<engine::Drawing>* drawings : {&content.lines, &content.rectangles}) {
    // Lines and rectangles are walked alike; each drawing is turned according to its own kind, so
    // a Line keeps its direction whichever vector holds it.
    for (engine::Drawing& drawing : *drawings)
      drawing.box = drawing.kind == engine::Drawing::Kind::Line
                        ? turn_line(drawing.box, crop, turns)
                        : turn_box(drawing.box, crop, turns);
  }
  for (engine::ImageRecord& image : content.images)
    image.box = turn_box(image.box, crop, turns);
}

engine::Box turned_box(const engine::Box& box, const model::PageDimensions& dims,
                       std::uint8_t turns) {
  // Zero turns return the box unchanged, just as turn_content leaves the capture; turn_box would
  // shift it by the crop box's corner.
  return turns % 4 == 0 ? box : turn_box(box, dims.crop_box, turns);
}

model::PageDimensions turned_dimensions(const model::PageDimensions& dims, std::uint8_t turns) {
  turns %= 4;
  if (turns == 0)
    return dims;
  model::PageDimensions out = dims;
  // The media box is turned about the crop box, so it keeps its place relative to the visible
  // page.
  out.media_box = turn_raw(dims.media_box, dims.crop_box, turns);
  out.crop_box = turn_raw(dims.crop_box, dims.crop_box, turns);
  if (turns % 2 == 1)
    std::swap(out.effective_width, out.effective_height);
  return out;
}

model::BoundingBox turn_fractions(const model::BoundingBox& box, std::uint8_t turns) {
  switch (turns % 4) {
    // Fractions have y running down from the top left: one turn maps {0.1, 0.2, 0.3, 0.1} to {0.7,
    // 0.1, 0.1, 0.3}.
    case 1: return {1.0f - (box.y + box.height), box.x, box.height, box.width};
    case 2: return {1.0f - (box.x + box.width), 1.0f - (box.y + box.height), box.width, box.height};
    case 3: return {box.y, 1.0f - (box.x + box.width), box.height, box.width};
    default: return box;
  }
}

}  // namespace kivo::formats::pdf::pages::page_turn
