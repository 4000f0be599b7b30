#pragma once

#include <cstddef>

namespace kivo::structure::engine {

// Settings shared by the engine, the page buffer and the assembler. The document API always uses the
// defaults below.
struct StructureConfig {
  // Page buffer: a page that reaches this many primitives raises one truncation warning (nothing is dropped).
  std::size_t max_primitives_per_page = 50000;
  // Fraction of a page's primitives that must carry hints for the reader's order and hints to be trusted;
  // below it the page is sorted by position and the heuristic steps run.
  float hint_coverage_threshold = 0.8f;
  // Reading-order column detection: a white band between text columns at least this wide (page
  // fractions) is always a gutter; narrower ones count from about one em of the body text.
  float min_column_gap = 0.03f;
  // Assembler: page headers and footers go to the artifact list instead of the tree.
  bool keep_artifacts = true;
};

}  // namespace kivo::structure::engine
