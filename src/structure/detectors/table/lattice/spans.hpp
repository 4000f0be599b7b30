#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::lattice::spans {

// A text's place in the grid: its top-left cell and how many rows and columns it covers.
struct SpanEntry {
  std::size_t primitive_index = 0;
  std::size_t row = 0;
  std::size_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;

  bool operator==(const SpanEntry&) const = default;
};

// A rule drawn across a table's cells: its height and its left and right ends (page fractions).
struct DrawnRule {
  float y = 0.0f;
  float x0 = 0.0f;
  float x1 = 0.0f;
};

// The rules of a grid as its drawing gives it, before its text splits or adds rows: its row
// boundaries, ascending, and the rules over and under each of its cells, ordered by height.
struct DrawnRows {
  std::vector<float> rows;
  std::vector<DrawnRule> rules;
};

// The drawn rows of a grid found from rules.
DrawnRows drawn_rows(const cells::Table& table);

// Widens each assigned text's cell left, right, up and down over neighbouring cells that hold no
// text of their own, as far as the text's box reaches their boundary. A row boundary of the drawn
// grid (`drawn`) along which a rule runs past the middle of the text (within `tolerance` of it) is
// crossed only by a text that reaches a quarter of its height past it: a line set just under its
// row's rule, its box a sliver over the rule, stays in the row whose rules enclose most of it.
// Boundaries the text placed are crossed as the box reaches them. The occupied cells are taken
// from all assignments first, so the result does not depend on their order.
std::vector<SpanEntry> span_entries(const cells::Table& table,
                                    std::span<const cells::TextAssignment> assignments,
                                    std::span<const model::Primitive> primitives,
                                    const DrawnRows* drawn = nullptr, float tolerance = 0.0f);

}  // namespace kivo::structure::detectors::table::lattice::spans
