#include "structure/detectors/table/edges/extract.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "structure/detectors/table/edges/hidden.hpp"

namespace kivo::structure::detectors::table::edges {
namespace {

// A rectangle reaching this far (page fractions) past a page side is a background or a bleed
// block, not a table frame.
constexpr float kBeyondPage = 0.05f;
// A filled rectangle covering this share of the page is a page background.
constexpr float kBackgroundArea = 0.85f;
// Sides closer than this to the page's edges run along them.
constexpr float kPageEdgeMargin = 0.015f;
// A filled, unstroked rectangle this thin or thinner (page fractions, about 2 pt) is a drawn
// line; a thicker one is shading behind text.
constexpr float kFilledRuleThickness = 0.004f;

// True when the box lies wholly outside the page (printer's marks drawn off the visible area).
bool off_page(const model::BoundingBox& box) {
  return box.x > 1.0f || box.y > 1.0f || box.x + box.width < 0.0f || box.y + box.height < 0.0f;
}

// True when a rectangle is a page or figure background rather than a ruling.
bool background_rectangle(const model::PrimitiveKind::Rectangle& rectangle,
                          const model::BoundingBox& box) {
  if (box.x < -kBeyondPage || box.y < -kBeyondPage || box.x + box.width > 1.0f + kBeyondPage ||
      box.y + box.height > 1.0f + kBeyondPage) {
    return true;
  }
  const float visible_w = std::fmin(box.x + box.width, 1.0f) - std::fmax(box.x, 0.0f);
  const float visible_h = std::fmin(box.y + box.height, 1.0f) - std::fmax(box.y, 0.0f);
  if (visible_w * visible_h < kBackgroundArea)
    return false;
  // Page-sized: a background when filled, a trim frame (or the outline of a path of crop marks)
  // when it runs along the page's own edges.
  const bool along_page_edges = box.x <= kPageEdgeMargin && box.y <= kPageEdgeMargin &&
                                box.x + box.width >= 1.0f - kPageEdgeMargin &&
                                box.y + box.height >= 1.0f - kPageEdgeMargin;
  return rectangle.fill.has_value() || along_page_edges;
}

void add_line_edge(const model::PrimitiveKind::Line& line, const EdgeConfig& config,
                   std::vector<Edge>& out) {
  if (line.width > config.max_line_thickness)
    return;
  const float x1 = line.start.x;
  const float y1 = line.start.y;
  const float x2 = line.end.x;
  const float y2 = line.end.y;
  const float dx = std::fabs(x2 - x1);
  const float dy = std::fabs(y2 - y1);
  if (dy <= config.snap_tolerance && dx > config.min_edge_length) {
    out.push_back(
        {(y1 + y2) / 2.0f, std::min(x1, x2), std::max(x1, x2), EdgeOrientation::Horizontal});
  } else if (dx <= config.snap_tolerance && dy > config.min_edge_length) {
    out.push_back(
        {(x1 + x2) / 2.0f, std::min(y1, y2), std::max(y1, y2), EdgeOrientation::Vertical});
  }
}

void add_rectangle_edges(const model::PrimitiveKind::Rectangle& rectangle,
                         const model::BoundingBox& bbox, const EdgeConfig& config,
                         std::uint8_t hidden, std::vector<Edge>& out) {
  const float x = bbox.x;
  const float y = bbox.y;
  const float w = bbox.width;
  const float h = bbox.height;
  if (w < config.min_edge_length && h < config.min_edge_length)
    return;
  if (rectangle.stroke_width && *rectangle.stroke_width > config.max_line_thickness)
    return;
  if (rectangle.fill && !rectangle.stroke && std::fmin(w, h) > kFilledRuleThickness)
    return;
  const auto shown = [hidden](std::uint8_t side) { return (hidden & side) == 0; };
  if (w >= config.min_edge_length) {
    if (shown(kTopSide))
      out.push_back({y, x, x + w, EdgeOrientation::Horizontal});
    if (shown(kBottomSide))
      out.push_back({y + h, x, x + w, EdgeOrientation::Horizontal});
  }
  if (h >= config.min_edge_length) {
    if (shown(kLeftSide))
      out.push_back({x, y, y + h, EdgeOrientation::Vertical});
    if (shown(kRightSide))
      out.push_back({x + w, y, y + h, EdgeOrientation::Vertical});
  }
}

// The sides of the page's unstroked fills that draw no rule (see hidden_sides); empty when the
// page has no such fill.
std::vector<std::uint8_t> hidden_fill_sides(std::span<const model::Primitive> primitives,
                                            const EdgeConfig& config) {
  if (std::none_of(primitives.begin(), primitives.end(), [](const model::Primitive& primitive) {
        const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
        return rectangle != nullptr && unstroked_fill(*rectangle);
      })) {
    return {};
  }
  // The drawn lines of any width: a line along the boundary of two fills shows it, and lines
  // round a fill standing clear of them make it shading inside a cell, not a cell.
  std::vector<Edge> lines;
  EdgeConfig any_width = config;
  any_width.max_line_thickness = std::numeric_limits<float>::infinity();
  for (const model::Primitive& primitive : primitives) {
    if (const auto* line = primitive.kind.get_if<model::PrimitiveKind::Line>();
        line != nullptr && !off_page(primitive.bbox)) {
      add_line_edge(*line, any_width, lines);
    }
  }
  HiddenReach reach;
  reach.clear = config.snap_tolerance;
  return hidden_sides(primitives, lines, reach);
}

}  // namespace

std::vector<Edge> extract_edges(std::span<const model::Primitive> primitives,
                                const EdgeConfig& config) {
  std::vector<Edge> out;
  const std::vector<std::uint8_t> hidden = hidden_fill_sides(primitives, config);
  for (const model::Primitive& primitive : primitives) {
    if (off_page(primitive.bbox))
      continue;
    if (const auto* line = primitive.kind.get_if<model::PrimitiveKind::Line>()) {
      add_line_edge(*line, config, out);
    } else if (const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
               rectangle != nullptr && !background_rectangle(*rectangle, primitive.bbox)) {
      const auto index = static_cast<std::size_t>(&primitive - primitives.data());
      add_rectangle_edges(*rectangle, primitive.bbox, config,
                          hidden.empty() ? std::uint8_t{0} : hidden[index], out);
    }
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::edges
