#pragma once
// Ruling edges: the axis-aligned strokes that ruled tables are built from. All values are page
// fractions (origin top-left, y downward).

#include <cstdint>

namespace kivo::structure::detectors::table::edges {

enum class EdgeOrientation : std::uint8_t {
  Horizontal = 0,
  Vertical = 1,
};

// One rule. `position` is the constant coordinate (y of a horizontal edge, x of a vertical one);
// `start` and `end` are its extent along the other axis, start not after end.
struct Edge {
  float position = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
  EdgeOrientation orientation = EdgeOrientation::Horizontal;

  bool operator==(const Edge&) const = default;
};

// How strokes become rules.
struct EdgeConfig {
  // Largest slant of a line that still counts as a rule; also how close parallel edges must lie to
  // be snapped onto one position.
  float snap_tolerance = 0.005f;
  // Largest gap between two collinear pieces that are still joined.
  float join_tolerance = 0.005f;
  // A line must be longer than this, a rectangle side at least this long.
  float min_edge_length = 0.01f;
  // Thicker strokes are not rules.
  float max_line_thickness = 0.008f;

  bool operator==(const EdgeConfig&) const = default;
};

}  // namespace kivo::structure::detectors::table::edges
