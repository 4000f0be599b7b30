#pragma once

#include <cstddef>

#include "structure/detectors/table/edges/edge.hpp"

namespace kivo::structure::detectors::table {

// The table detector's settings. Lengths are page fractions.
struct TableSettings {
  // Confidence of hints from ruled tables and from tables with synthesised vertical rules (0..1).
  float lattice_confidence = 0.85f;
  // Confidence of hints from ruleless (stream) tables (0..1).
  float stream_confidence = 0.65f;
  // Fewest columns and rows a table may have (at least 2).
  std::size_t min_columns = 2;
  std::size_t min_rows = 2;
  // Distance within which rules cross, positions coincide and crossings merge (> 0).
  float intersection_tolerance = 0.005f;
  // Alignment tolerance of text columns (> 0 and <= 0.2).
  float x_tolerance = 0.015f;
  // A vertical gap above this multiple of the median row gap splits a stream table (> 1).
  float y_gap_factor = 2.0f;
  edges::EdgeConfig edge_config{};
  // Ruled tables accept cells closed on two opposite sides only.
  bool relaxed_cells = false;
};

}  // namespace kivo::structure::detectors::table
