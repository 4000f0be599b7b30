#include "structure/detectors/table/lattice/caption_bands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/table/lattice/grid_text.hpp"
#include "structure/detectors/table/lattice/headers.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::lattice::caption_bands {
namespace {

// Texts whose centres lie closer than this many text heights stand on one line.
constexpr float kSameLine = 0.5f;
// Texts on one line set closer than this many text heights read on (a word space, a change of
// font); a wider gap parts columns.
constexpr float kRunOnGap = 0.8f;
// Rows that stay when a band is taken out.
constexpr std::size_t kRowsLeft = 2;

float middle(float low, float high) { return (low + high) / 2.0f; }

// How the drawn cells cover each row: by one cell across the whole of it (the middles of all its
// columns), and by cells over some of its columns only (the rules part it). One pass over the
// cells, each finding its rows by the rows' middles.
struct RowCover {
  std::vector<bool> whole;
  std::vector<bool> parted;
};

RowCover row_cover(const cells::Table& table) {
  const std::vector<float>& rows = table.row_positions;
  const std::vector<float>& cols = table.column_positions;
  std::vector<float> middles;
  for (std::size_t row = 0; row + 1 < rows.size(); ++row)
    middles.push_back(middle(rows[row], rows[row + 1]));
  const float first = middle(cols[0], cols[1]);
  const float last = middle(cols[cols.size() - 2], cols.back());
  RowCover cover{std::vector<bool>(middles.size(), false),
                 std::vector<bool>(middles.size(), false)};
  for (const cells::CellRect& cell : table.cells) {
    const bool whole = cell.x0 <= first && last <= cell.x1;
    auto row = std::lower_bound(middles.begin(), middles.end(), cell.y0, model::FloatTotalLess{});
    for (; row != middles.end() && *row <= cell.y1; ++row) {
      const auto idx = static_cast<std::size_t>(row - middles.begin());
      (whole ? cover.whole : cover.parted)[idx] = true;
    }
  }
  return cover;
}

// True when the row holds words on lines that each read on from text to text, with no gap
// between columns: a caption's or a note's lines.
bool running_words(std::span<const cells::TextAssignment> assignments,
                   std::span<const model::Primitive> primitives, std::size_t row, float height) {
  std::vector<model::BoundingBox> boxes;
  bool words = false;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row != row)
      continue;
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    boxes.push_back(primitive.bbox);
    words = words || wrapped::holds_letter(primitive);
  }
  if (!words)
    return false;
  const auto centre = [](const model::BoundingBox& box) { return box.y + box.height / 2.0f; };
  std::stable_sort(boxes.begin(), boxes.end(),
                   [&](const model::BoundingBox& a, const model::BoundingBox& b) {
                     return model::float_total_less(centre(a), centre(b));
                   });
  // Each line's texts left to right: each starts within a run-on gap of the ones before it.
  for (std::size_t start = 0; start < boxes.size();) {
    std::size_t end = start + 1;
    while (end < boxes.size() && centre(boxes[end]) - centre(boxes[start]) <= kSameLine * height)
      ++end;
    std::sort(boxes.begin() + static_cast<std::ptrdiff_t>(start),
              boxes.begin() + static_cast<std::ptrdiff_t>(end),
              [](const model::BoundingBox& a, const model::BoundingBox& b) {
                return model::float_total_less(a.x, b.x);
              });
    float reach = boxes[start].x + boxes[start].width;
    for (std::size_t idx = start + 1; idx < end; ++idx) {
      if (boxes[idx].x - reach > kRunOnGap * height)
        return false;
      reach = std::fmax(reach, boxes[idx].x + boxes[idx].width);
    }
    start = end;
  }
  return true;
}

// True when the row's texts are set apart from the rest of the table's as a header's are (bold,
// larger, or in another font): a title set like the body is the table's own first row.
bool set_apart(std::span<const cells::TextAssignment> assignments,
               std::span<const model::Primitive> primitives, std::size_t row) {
  std::vector<cells::TextAssignment> split(assignments.begin(), assignments.end());
  for (cells::TextAssignment& assignment : split)
    assignment.row = assignment.row == row ? 0 : 1;
  return headers::first_row_is_header(split, primitives);
}

}  // namespace

bool drop_caption_bands(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives) {
  const std::optional<float> height = grid_text::median_text_height(assignments, primitives);
  if (!height || table.column_count() < 2 || table.row_count() < kRowsLeft + 1)
    return false;
  const RowCover cover = row_cover(table);
  const auto caption = [&](std::size_t row, std::size_t neighbour) {
    return cover.whole[row] && cover.parted[neighbour] &&
           running_words(assignments, primitives, row, *height) &&
           set_apart(assignments, primitives, row);
  };
  const std::size_t rows = table.row_count();
  // Rows between that the rules leave whole are the table's own (group labels over the records
  // that follow, and its first or last band may be one as well).
  for (std::size_t row = 1; row + 1 < rows; ++row) {
    if (cover.whole[row])
      return false;
  }
  const bool top = caption(0, 1);
  const bool bottom = rows >= kRowsLeft + (top ? 2 : 1) && caption(rows - 1, rows - 2);
  if (bottom)
    table.row_positions.pop_back();
  if (top)
    table.row_positions.erase(table.row_positions.begin());
  if (!(top || bottom))
    return false;
  // The bands' cells leave with them.
  const float low = table.row_positions.front();
  const float high = table.row_positions.back();
  std::erase_if(table.cells, [&](const cells::CellRect& cell) {
    const float y = middle(cell.y0, cell.y1);
    return !(low <= y && y <= high);
  });
  return true;
}

bool opens_with_label(std::string_view line) {
  line = model::trim(line);
  for (const std::string_view label :
       {"Exhibit", "Table", "Figure", "Chart", "EXHIBIT", "TABLE", "FIGURE", "CHART"}) {
    if (line.size() > label.size() + 1 && line.substr(0, label.size()) == label &&
        line[label.size()] == ' ') {
      const std::string_view rest = model::trim(line.substr(label.size()));
      return !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
    }
  }
  return false;
}

}  // namespace kivo::structure::detectors::table::lattice::caption_bands
