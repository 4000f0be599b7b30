#include "structure/detectors/table/edges/extract.hpp"

#include <algorithm>
#include <cmath>

namespace kivo::structure::detectors::table::edges {
namespace {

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
                         std::vector<Edge>& out) {
  const float x = bbox.x;
  const float y = bbox.y;
  const float w = bbox.width;
  const float h = bbox.height;
  if (w < config.min_edge_length && h < config.min_edge_length)
    return;
  if (rectangle.stroke_width && *rectangle.stroke_width > config.max_line_thickness)
    return;
  if (w >= config.min_edge_length) {
    out.push_back({y, x, x + w, EdgeOrientation::Horizontal});
    out.push_back({y + h, x, x + w, EdgeOrientation::Horizontal});
  }
  if (h >= config.min_edge_length) {
    out.push_back({x, y, y + h, EdgeOrientation::Vertical});
    out.push_back({x + w, y, y + h, EdgeOrientation::Vertical});
  }
}

}  // namespace

std::vector<Edge> extract_edges(std::span<const model::Primitive> primitives,
                                const EdgeConfig& config) {
  std::vector<Edge> out;
  for (const model::Primitive& primitive : primitives) {
    if (const auto* line = primitive.kind.get_if<model::PrimitiveKind::Line>()) {
      add_line_edge(*line, config, out);
    } else if (const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>()) {
      add_rectangle_edges(*rectangle, primitive.bbox, config, out);
    }
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::edges
