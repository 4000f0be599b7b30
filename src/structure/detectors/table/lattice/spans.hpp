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

// Widens each assigned text's cell left, right, up and down over neighbouring cells that hold no
// text of their own, as far as the text's box reaches their boundary. The occupied cells are taken
// from all assignments first, so the result does not depend on their order.
std::vector<SpanEntry> span_entries(const cells::Table& table,
                                    std::span<const cells::TextAssignment> assignments,
                                    std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::lattice::spans
