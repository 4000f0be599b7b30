#pragma once
// A page's vector graphics as Line and Rectangle primitives: the library's painted paths
// classified by their box, its straight lines and rectangles converted as they are, the two
// merged, then emitted in page fractions.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "model/geometry.hpp"
#include "model/primitives.hpp"

namespace kivo::formats::pdf::engine {
struct PathRecord;
struct Drawing;
}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::decode::paths {

using Rgb8 = std::array<std::uint8_t, 3>;

// A line in user space (points, y up) from start to end.
struct LineItem {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float width = 0.0f;
  Rgb8 color{};
};

// A rectangle in user space: lower-left corner, size.
struct RectItem {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float stroke_width = 0.0f;
  std::optional<Rgb8> fill{};
  std::optional<Rgb8> stroke{};
};

// One vector item of a page.
using PdfPathItem = std::variant<LineItem, RectItem>;

// A painted path by its box: nothing when its long side is below 0.5; a line when its short side
// is below 2 or below a tenth of the long side (width at least the short side and 0.5, black when
// unstroked); otherwise a rectangle whose stroke colour defaults to black.
std::optional<PdfPathItem> classify_path_record(const engine::PathRecord& path);

// classify_path_record over the page's paths, in order.
std::vector<PdfPathItem> paths_to_path_items(std::span<const engine::PathRecord> paths);

// A library rectangle as it is: box, line width, fill and stroke present as the record has them.
PdfPathItem rectangle_item(const engine::Drawing& rectangle);

// A library line from (x, y) to (x + width, y + height), its line width, stroke colour or black.
PdfPathItem line_item(const engine::Drawing& line);

// The kept paths, then the rectangles and then the lines that are neither more than half
// covered by a kept path's box nor an exact repeat of one (same box within 0.01 pt). The kept
// boxes are held in a spatial index, so a page of many paths costs O(n log n), not O(n^2).
std::vector<PdfPathItem> merge_path_items(std::vector<PdfPathItem> kept,
                                          std::vector<PdfPathItem> rectangles,
                                          std::vector<PdfPathItem> lines);

// One Line or Rectangle primitive per item, in order, each taking the next emission order;
// geometry normalised with the y flip, widths divided by the page width (floored at 1).
void paths_to_primitives(std::span<const PdfPathItem> items, const model::PageDimensions& dims,
                         std::uint32_t page, std::uint64_t& emission_order,
                         std::vector<model::Primitive>& primitives);

}  // namespace kivo::formats::pdf::decode::paths
