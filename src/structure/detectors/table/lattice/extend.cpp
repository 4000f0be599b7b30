#include "structure/detectors/table/lattice/extend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/table/lattice/grid_text.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::lattice::extend {
namespace {

// How far (in text heights) a text may reach past the rules of its cell, how far under the bottom
// rule a total row's top may stand, and how close two texts' centres stand on one line.
constexpr float kSlack = 0.25f;
constexpr float kBelowReach = 1.0f;
constexpr float kSameLine = 0.5f;
// A white gap this many text heights wide parts two columns.
constexpr float kGapHeights = 1.5f;
constexpr std::size_t kMinRowsEachSide = 2;
// A gap at least this many text heights wide parts two columns when at least kPairedRowShare of
// the rows holding text there (and kMinPairedRows) hold texts on both sides of it.
constexpr float kNarrowGapHeights = 0.45f;
constexpr float kPairedRowShare = 0.8f;
constexpr std::size_t kMinPairedRows = 3;
// Share of the texts on each side of such a narrow gap that must be figures.
constexpr float kPairedFigureShare = 0.8f;
// A narrower gap still parts two such columns of figures when it is wider than a space (this many
// of the figures' mean character widths) and a head stands over each of them.
constexpr float kHeadedGapChars = 0.6f;
// A column holds figures when more than this share of its body texts are figures.
constexpr float kFigureColumnShare = 0.5f;

// A figure: digits without letters or relation signs ("1,204", "-3.5", "12%"; not "v = 2," or
// "(c)").
bool figure(const model::Primitive& primitive) {
  const auto* text = primitive.text();
  if (text == nullptr || !wrapped::holds_digit(primitive) || wrapped::holds_letter(primitive))
    return false;
  return text->content.find_first_of("=<>") == std::string::npos;
}

// Per grid column, whether its body texts (under the first row) are mostly figures.
std::vector<bool> figure_columns(const cells::Table& table,
                                 std::span<const cells::TextAssignment> assignments,
                                 std::span<const model::Primitive> primitives) {
  const std::size_t cols = table.column_count();
  std::vector<std::size_t> body(cols, 0);
  std::vector<std::size_t> figures(cols, 0);
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row == 0 || assignment.col >= cols)
      continue;
    ++body[assignment.col];
    figures[assignment.col] += figure(primitives[assignment.primitive_index]) ? 1 : 0;
  }
  std::vector<bool> out(cols, false);
  for (std::size_t col = 0; col < cols; ++col) {
    out[col] = body[col] > 0 && static_cast<float>(figures[col]) >
                                    kFigureColumnShare * static_cast<float>(body[col]);
  }
  return out;
}

// The column whose boundaries hold x, if any.
std::optional<std::size_t> column_of(const std::vector<float>& columns, float x) {
  const auto after = std::upper_bound(columns.begin(), columns.end(), x, model::FloatTotalLess{});
  if (after == columns.begin() || after == columns.end())
    return std::nullopt;
  return static_cast<std::size_t>(after - columns.begin()) - 1;
}

// For extents sorted by left edge, parted before `split`: the number of text lines among them
// (centres within half a text `height`) and of those holding texts on both sides.
template <typename Extent>
std::pair<std::size_t, std::size_t> lines_on_both_sides(const std::vector<Extent>& extents,
                                                        std::size_t split, float height) {
  std::vector<std::pair<float, bool>> centres;  // centre, after the split
  for (std::size_t k = 0; k < extents.size(); ++k)
    centres.emplace_back(extents[k].centre, k >= split);
  std::sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) {
    return model::float_total_less(a.first, b.first);
  });
  std::size_t lines = 0;
  std::size_t paired = 0;
  std::size_t start = 0;
  while (start < centres.size()) {
    std::size_t end = start + 1;
    while (end < centres.size() && centres[end].first - centres[start].first <= kSameLine * height)
      ++end;
    bool before = false;
    bool after = false;
    for (std::size_t k = start; k < end; ++k)
      (centres[k].second ? after : before) = true;
    ++lines;
    paired += before && after ? 1 : 0;
    start = end;
  }
  return {lines, paired};
}

}  // namespace

bool add_row_below(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                   std::span<const cells::Table> tables,
                   std::span<const model::Primitive> primitives) {
  const std::optional<float> height = grid_text::median_text_height(assignments, primitives);
  if (!height || table.column_positions.size() < 3 || table.row_positions.size() < 2)
    return false;
  const float slack = kSlack * *height;
  const float bottom = table.row_positions.back();
  const float left = table.column_positions.front();
  const float right = table.column_positions.back();
  // The texts whose tops stand just under the bottom rule, across the grid's width.
  std::vector<const model::Primitive*> under;
  for (const model::Primitive& primitive : primitives) {
    if (!grid_text::table_text(primitive))
      continue;
    const model::BoundingBox& box = primitive.bbox;
    if (box.y < bottom - slack || box.y > bottom + kBelowReach * *height ||
        box.x + box.width < left || box.x > right) {
      continue;
    }
    if (std::any_of(tables.begin(), tables.end(), [&](const cells::Table& other) {
          return grid_text::centre_inside(other, box);
        })) {
      continue;
    }
    under.push_back(&primitive);
  }
  if (under.size() < 2)
    return false;
  float line_centre = under.front()->bbox.y + under.front()->bbox.height / 2.0f;
  for (const model::Primitive* primitive : under)
    line_centre = std::fmin(line_centre, primitive->bbox.y + primitive->bbox.height / 2.0f);
  const std::vector<bool> of_figures = figure_columns(table, assignments, primitives);
  std::set<std::size_t> columns;
  float line_bottom = bottom;
  for (const model::Primitive* primitive : under) {
    const model::BoundingBox& box = primitive->bbox;
    if (box.y + box.height / 2.0f - line_centre > kSameLine * *height)
      continue;  // a later line
    const std::optional<std::size_t> col =
        column_of(table.column_positions, box.x + box.width / 2.0f);
    if (!col || box.x < table.column_positions[*col] - slack ||
        box.x + box.width > table.column_positions[*col + 1] + slack) {
      return false;  // a text across the columns: a note or a sentence, not a row of cells
    }
    // A total row carries figures where the table does; words or a formula there are a note or
    // a figure's panel labels set under the table.
    if (*col < of_figures.size() && of_figures[*col] && !figure(*primitive))
      return false;
    columns.insert(*col);
    line_bottom = std::fmax(line_bottom, box.y + box.height);
  }
  if (columns.size() < 2)
    return false;
  table.row_positions.push_back(line_bottom + slack);
  return true;
}

bool split_gapped_columns(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                          std::span<const model::Primitive> primitives) {
  const std::optional<float> height = grid_text::median_text_height(assignments, primitives);
  if (!height)
    return false;
  const std::size_t cols = table.column_count();
  // Texts per grid cell; a text alone in its cell may reach over a gap (a label over two columns).
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> per_cell;
  for (const cells::TextAssignment& assignment : assignments)
    ++per_cell[{assignment.row, assignment.col}];
  // So may a text alone on its line in its cell (a label centred over two columns above them).
  std::map<std::pair<std::size_t, std::size_t>, std::vector<float>> centres_in_cell;
  for (const cells::TextAssignment& assignment : assignments) {
    const model::BoundingBox& box = primitives[assignment.primitive_index].bbox;
    centres_in_cell[{assignment.row, assignment.col}].push_back(box.y + box.height / 2.0f);
  }
  for (auto& [cell, centres] : centres_in_cell)
    std::sort(centres.begin(), centres.end(), model::FloatTotalLess{});
  const auto alone_on_line = [&](const cells::TextAssignment& assignment, float centre) {
    const std::vector<float>& centres = centres_in_cell[{assignment.row, assignment.col}];
    const auto at = std::lower_bound(centres.begin(), centres.end(), centre - kSameLine * *height,
                                     model::FloatTotalLess{});
    const auto end = std::upper_bound(centres.begin(), centres.end(), centre + kSameLine * *height,
                                      model::FloatTotalLess{});
    return end - at < 2;
  };
  struct Extent {
    float left;
    float right;
    std::size_t row;
    float centre;  // vertical
    bool figure;
    float char_width;  // mean, of a figure; 0 for other texts
  };
  std::vector<std::vector<Extent>> by_col(cols);
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.col >= cols || per_cell[{assignment.row, assignment.col}] < 2)
      continue;
    const model::BoundingBox& box = primitives[assignment.primitive_index].bbox;
    const float centre = box.y + box.height / 2.0f;
    if (alone_on_line(assignment, centre))
      continue;
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    const bool is_figure = figure(primitive);
    const std::size_t chars = model::utf8_char_count(model::trim(primitive.text()->content));
    by_col[assignment.col].push_back(
        {box.x, box.x + box.width, assignment.row, centre, is_figure,
         is_figure && chars > 0 ? box.width / static_cast<float>(chars) : 0.0f});
  }
  // The median character width of a column's figures; 0 without figures.
  const auto median_char_width = [](const std::vector<Extent>& extents) {
    std::vector<float> widths;
    for (const Extent& extent : extents) {
      if (extent.figure && extent.char_width > 0.0f)
        widths.push_back(extent.char_width);
    }
    if (widths.empty())
      return 0.0f;
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end(), model::FloatTotalLess{});
    return *middle;
  };
  // True when a text that is no figure stands above the figures on each side of the gap before
  // extents[idx] (extents ordered by their left edges): the heads of two columns.
  const auto heads_over_both_sides = [](const std::vector<Extent>& extents, std::size_t idx) {
    const auto headed = [&](std::size_t begin, std::size_t end) {
      float top_figure = std::numeric_limits<float>::infinity();
      for (std::size_t k = begin; k < end; ++k) {
        if (extents[k].figure)
          top_figure = std::fmin(top_figure, extents[k].centre);
      }
      for (std::size_t k = begin; k < end; ++k) {
        if (!extents[k].figure && extents[k].centre < top_figure)
          return true;
      }
      return false;
    };
    return headed(0, idx) && headed(idx, extents.size());
  };
  std::vector<float> added;
  for (std::vector<Extent>& extents : by_col) {
    if (extents.size() < 2 * kMinRowsEachSide)
      continue;
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
      return model::float_total_less(a.left, b.left);
    });
    const float headed_gap = kHeadedGapChars * median_char_width(extents);
    float reach = extents.front().right;
    for (std::size_t idx = 1; idx < extents.size(); ++idx) {
      const float gap_left = reach;
      const float gap_right = extents[idx].left;
      reach = std::fmax(reach, extents[idx].right);
      const float gap = gap_right - gap_left;
      const bool narrow = gap >= kNarrowGapHeights * *height;
      if (!narrow && !(headed_gap > 0.0f && gap >= headed_gap))
        continue;
      std::set<std::size_t> rows_before;
      std::set<std::size_t> rows_after;
      for (std::size_t k = 0; k < extents.size(); ++k)
        (k < idx ? rows_before : rows_after).insert(extents[k].row);
      std::vector<std::size_t> both;
      std::set_intersection(rows_before.begin(), rows_before.end(), rows_after.begin(),
                            rows_after.end(), std::back_inserter(both));
      // A narrower gap parts columns of figures when nearly every line holds figures on both sides
      // of it (two columns of figures set close, each under its own head).
      const bool wide = gap >= kGapHeights * *height && both.size() >= kMinRowsEachSide;
      const auto [lines, paired_lines] = lines_on_both_sides(extents, idx, *height);
      std::size_t figures_before = 0;
      std::size_t figures_after = 0;
      for (std::size_t k = 0; k < extents.size(); ++k)
        (k < idx ? figures_before : figures_after) += extents[k].figure ? 1 : 0;
      const bool figures =
          static_cast<float>(figures_before) >= kPairedFigureShare * static_cast<float>(idx) &&
          static_cast<float>(figures_after) >=
              kPairedFigureShare * static_cast<float>(extents.size() - idx);
      const bool paired =
          figures && paired_lines >= kMinPairedRows &&
          static_cast<float>(paired_lines) >= kPairedRowShare * static_cast<float>(lines) &&
          (narrow || heads_over_both_sides(extents, idx));
      if (wide || paired)
        added.push_back((gap_left + gap_right) / 2.0f);
    }
  }
  if (added.empty())
    return false;
  table.column_positions.insert(table.column_positions.end(), added.begin(), added.end());
  std::sort(table.column_positions.begin(), table.column_positions.end(), model::FloatTotalLess{});
  return true;
}

}  // namespace kivo::structure::detectors::table::lattice::extend
