/*
 * Reads facts about the texts placed in a table grid, which the steps fitting a grid to its text
 * share. These are the median text height, whether a box's centre lies inside the table, which row
 * band holds a box, and which primitives count as table text. The functions take only their
 * arguments, share no state and need no order of calls.
 */
#include "structure/detectors/table/lattice/grid_text.hpp"

#include <algorithm>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::structure::detectors::table::lattice::grid_text {

// The median height of the assigned texts' boxes; nothing when no text is assigned.
std::optional<float> median_text_height(std::span<const cells::TextAssignment> assignments,
                                        std::span<const model::Primitive> primitives) {
  std::vector<float> heights;
  heights.reserve(assignments.size());
  for (const cells::TextAssignment& assignment : assignments)
    heights.push_back(primitives[assignment.primitive_index].bbox.height);
  if (heights.empty())
    return std::nullopt;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  // Partial sort around index size/2, so an even count takes the upper of the two middle heights:
  // {0.01, 0.02, 0.03, 0.04} gives 0.03.
  std::nth_element(heights.begin(), middle, heights.end(), model::FloatTotalLess{});
  // The negated comparison also turns a NaN median into nothing, along with zero and negative
  // heights.
  if (!(*middle > 0.0f))
    return std::nullopt;
  return *middle;
}

bool centre_inside(const cells::Table& table, const model::BoundingBox& box) {
  // Fewer than two boundaries on either axis leave no outer box to test against.
  if (table.row_positions.size() < 2 || table.column_positions.size() < 2)
    return false;
  const float cx = box.x + box.width / 2.0f;
  const float cy = box.y + box.height / 2.0f;
  return table.column_positions.front() <= cx && cx <= table.column_positions.back() &&
         table.row_positions.front() <= cy && cy <= table.row_positions.back();
}

// The row whose rules hold the box (with `slack` to spare on each side), if any.
std::optional<std::size_t> row_holding(const std::vector<float>& rows,
                                       const model::BoundingBox& box, float slack) {
  const float cy = box.y + box.height / 2.0f;
  // The first boundary strictly below the centre ends the holding row. For boundaries {0.1, 0.2,
  // 0.3} and a centre of 0.25 it points at 0.3, giving row 1. A centre above the first boundary or
  // at or below the last has no row.
  const auto after = std::upper_bound(rows.begin(), rows.end(), cy, model::FloatTotalLess{});
  if (after == rows.begin() || after == rows.end())
    return std::nullopt;
  const auto row = static_cast<std::size_t>(after - rows.begin()) - 1;
  // The centre alone is not enough: the box's top and bottom must also stay within that row's
  // boundaries widened by `slack`.
  if (box.y < rows[row] - slack || box.y + box.height > rows[row + 1] + slack)
    return std::nullopt;
  return row;
}

bool table_text(const model::Primitive& primitive) {
  const auto* text = primitive.text();
  return text != nullptr && !primitive.has_format_hints() && !model::is_blank(text->content);
}

}  // namespace kivo::structure::detectors::table::lattice::grid_text
