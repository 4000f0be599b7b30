#include "structure/detectors/table/lattice/spans.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "model/geometry.hpp"
#include "model/unicode_text.hpp"

#include "model/number_text.hpp"

namespace kivo::structure::detectors::table::lattice::spans {
namespace {

// The part of a text's height that must lie past a row's rule for the text to span that row.
constexpr float kRowReach = 0.25f;

class Occupied {
 public:
  void insert(std::size_t row, std::size_t col) { keys_.insert(key(row, col)); }
  bool contains(std::size_t row, std::size_t col) const { return keys_.contains(key(row, col)); }
  // True when any of the cells (row, col0) .. (row, col1) is occupied.
  bool any_in_row(std::size_t row, std::size_t col0, std::size_t col1) const {
    for (std::size_t col = col0; col <= col1; ++col) {
      if (contains(row, col))
        return true;
    }
    return false;
  }

 private:
  static std::uint64_t key(std::size_t row, std::size_t col) {
    return (static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint64_t>(col);
  }
  std::unordered_set<std::uint64_t> keys_;
};

// The box of the text's characters other than white space, when it has character boxes: a run
// set with spaces before its figure (padding it to the right of its column) reaches no further
// left than the figure.
model::BoundingBox inked_box(const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr || !text->char_positions)
    return primitive.bbox;
  std::optional<model::BoundingBox> inked;
  for (const model::CharPosition& ch : *text->char_positions) {
    if (!model::is_white_space(ch.ch))
      inked = inked ? model::box_union(*inked, ch.bbox) : ch.bbox;
  }
  if (!inked)
    return primitive.bbox;
  // The rows keep the run's own height.
  return model::BoundingBox{inked->x, primitive.bbox.y, inked->width, primitive.bbox.height};
}

// True when one of the rules runs at height `y` (within `tolerance`) past `x`.
bool drawn_under(std::span<const DrawnRule> drawn, float y, float x, float tolerance) {
  auto rule = std::lower_bound(
      drawn.begin(), drawn.end(), y - tolerance,
      [](const DrawnRule& r, float height) { return model::FloatTotalLess{}(r.y, height); });
  for (; rule != drawn.end() && rule->y <= y + tolerance; ++rule) {
    if (rule->x0 <= x && x <= rule->x1)
      return true;
  }
  return false;
}

}  // namespace

DrawnRows drawn_rows(const cells::Table& table) {
  DrawnRows out;
  out.rows = table.row_positions;
  out.rules.reserve(2 * table.cells.size());
  for (const cells::CellRect& cell : table.cells) {
    out.rules.push_back({cell.y0, cell.x0, cell.x1});
    out.rules.push_back({cell.y1, cell.x0, cell.x1});
  }
  std::sort(out.rules.begin(), out.rules.end(), [](const DrawnRule& a, const DrawnRule& b) {
    return model::FloatTotalLess{}(a.y, b.y);
  });
  return out;
}

std::vector<SpanEntry> span_entries(const cells::Table& table,
                                    std::span<const cells::TextAssignment> assignments,
                                    std::span<const model::Primitive> primitives,
                                    const DrawnRows* drawn, float tolerance) {
  const std::size_t nrows = table.row_count();
  const std::size_t ncols = table.column_count();
  const std::vector<float>& cols = table.column_positions;
  const std::vector<float>& rows = table.row_positions;
  Occupied occupied;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row < nrows && assignment.col < ncols)
      occupied.insert(assignment.row, assignment.col);
  }

  std::vector<SpanEntry> out;
  out.reserve(assignments.size());
  for (const cells::TextAssignment& assignment : assignments) {
    const model::BoundingBox bbox = inked_box(primitives[assignment.primitive_index]);
    const std::size_t row = assignment.row;
    std::size_t col0 = assignment.col;
    while (col0 > 0 && !occupied.contains(row, col0 - 1) && bbox.x <= cols[col0])
      --col0;
    std::size_t col1 = assignment.col;
    while (col1 + 1 < ncols && !occupied.contains(row, col1 + 1) &&
           bbox.x + bbox.width >= cols[col1 + 1]) {
      ++col1;
    }
    // A text reaches into the row above or below only with a good part of its height: a box a
    // sliver over its row's rule (the ascent of a line set just under the rule) stays in its row.
    // Rows narrower than half the text (the edges of shading drawn behind each line of a cell)
    // hold no part of it that could be its most.
    const bool holds_most =
        row + 1 < rows.size() && rows[row + 1] - rows[row] >= 0.5f * bbox.height;
    // So does a boundary the text set between lines of a drawn row (no rule runs there): a line's
    // box reaching a sliver over the line above stays on its own line.
    const auto reach = [&](std::size_t boundary) {
      const float y = rows[boundary];
      if (drawn == nullptr || !holds_most)
        return 0.0f;
      const bool in_drawn =
          std::binary_search(drawn->rows.begin(), drawn->rows.end(), y, model::FloatTotalLess{});
      const bool ruled =
          in_drawn && drawn_under(drawn->rules, y, bbox.x + bbox.width / 2.0f, tolerance);
      return ruled || !in_drawn ? kRowReach * bbox.height : 0.0f;
    };
    std::size_t row0 = row;
    while (row0 > 0 && !occupied.any_in_row(row0 - 1, col0, col1) &&
           bbox.y <= rows[row0] - reach(row0)) {
      --row0;
    }
    std::size_t row1 = row;
    while (row1 + 1 < nrows && !occupied.any_in_row(row1 + 1, col0, col1) &&
           bbox.y + bbox.height >= rows[row1 + 1] + reach(row1 + 1)) {
      ++row1;
    }
    out.push_back({assignment.primitive_index, row0, col0,
                   model::saturating_narrow<std::uint32_t>(row1 - row0 + 1),
                   model::saturating_narrow<std::uint32_t>(col1 - col0 + 1)});
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::lattice::spans
