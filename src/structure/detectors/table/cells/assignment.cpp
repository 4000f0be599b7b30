#include "structure/detectors/table/cells/assignment.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <optional>
#include <utility>

#include "model/unicode_text.hpp"

namespace kivo::structure::detectors::table::cells {
namespace {

std::optional<GridCell> centre_cell(const Table& table, const model::BoundingBox& bbox) {
  return table.cell_at(bbox.x + bbox.width / 2.0f, bbox.y + bbox.height / 2.0f);
}

// The cell most characters vote for; on a tie the first in (row, col) order.
std::optional<GridCell> vote_cell(const Table& table,
                                  const std::vector<model::CharPosition>& chars) {
  // A run's characters fall in few cells, mostly one: a short list, not a map.
  std::vector<std::pair<GridCell, std::size_t>> votes;
  // The characters of a line mostly share their centre's height, and so their row.
  std::optional<float> last_y;
  std::optional<std::size_t> last_row;
  for (const model::CharPosition& ch : chars) {
    const float y = ch.bbox.y + ch.bbox.height / 2.0f;
    if (!last_y || std::bit_cast<std::uint32_t>(*last_y) != std::bit_cast<std::uint32_t>(y)) {
      last_y = y;
      last_row = table.row_at(y);
    }
    if (!last_row)
      continue;
    const std::optional<std::size_t> col = table.column_at(ch.bbox.x + ch.bbox.width / 2.0f);
    if (!col)
      continue;
    const GridCell cell{*last_row, *col};
    const auto same = std::find_if(votes.begin(), votes.end(),
                                   [&](const auto& vote) { return vote.first == cell; });
    if (same == votes.end())
      votes.emplace_back(cell, 1);
    else
      ++same->second;
  }
  std::optional<GridCell> best;
  std::size_t best_votes = 0;
  for (const auto& [cell, count] : votes) {
    const bool earlier = best && std::pair(cell.row, cell.col) < std::pair(best->row, best->col);
    if (count > best_votes || (count == best_votes && earlier)) {
      best = cell;
      best_votes = count;
    }
  }
  return best;
}

// True when a rule drawn in characters reaches from one column of the grid into another: its
// ends, a character's width in from its box's sides, stand in different columns.
bool rule_across_columns(const Table& table, const model::Primitive& primitive) {
  const model::BoundingBox& box = primitive.bbox;
  const float inset = std::fmin(box.height / 2.0f, box.width / 4.0f);
  const float y = box.y + box.height / 2.0f;
  const std::optional<GridCell> left = table.cell_at(box.x + inset, y);
  const std::optional<GridCell> right = table.cell_at(box.x + box.width - inset, y);
  return left && right && left->col != right->col;
}

}  // namespace

std::vector<TextAssignment> assign_text_to_table(const Table& table,
                                                 std::span<const model::Primitive> primitives) {
  std::vector<TextAssignment> out;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const model::Primitive& primitive = primitives[idx];
    const auto* text = primitive.text();
    if (text == nullptr || model::is_blank(text->content) ||
        (model::is_text_rule(text->content) && rule_across_columns(table, primitive)))
      continue;
    std::optional<GridCell> cell;
    if (text->char_positions && !text->char_positions->empty())
      cell = vote_cell(table, *text->char_positions);
    if (!cell)
      cell = centre_cell(table, primitive.bbox);
    if (cell)
      out.push_back({idx, cell->row, cell->col});
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::cells
