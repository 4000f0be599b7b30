#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/geometry.hpp"
#include "model/primitives.hpp"
#include "structure/visual_lines/visual_line.hpp"

namespace kivo::structure::engine {

// One finished page handed out by the page buffer.
struct PageFlush {
  // The page's primitives in arrival order; the engine reorders them in place.
  std::vector<model::Primitive> primitives;
  // Absent when handed out; the engine may fill it.
  std::optional<std::vector<visual_lines::VisualLine>> visual_lines;
  // Absent in this system: the buffer is never given page dimensions.
  std::optional<model::PageDimensions> page_dimensions;
  // 0-based page number.
  std::uint32_t page = 0;
  // True when the engine read the page by position (too few hints to follow the reader's order):
  // its text blocks are then kept to one column.
  bool by_position = false;
};

}  // namespace kivo::structure::engine
