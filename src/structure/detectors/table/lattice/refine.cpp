#include "structure/detectors/table/lattice/refine.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/table/lattice/grid_text.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::lattice::refine {
namespace {

using grid_text::centre_inside;
using grid_text::median_text_height;
using grid_text::row_holding;

// Farthest a row label's right edge may stand left of the grid, and the widest a label may be
// (page fractions): wider or farther texts are running text beside the table.
constexpr float kLabelReach = 0.35f;
constexpr float kMaxLabelWidth = 0.3f;
// How far (in text heights) a label may reach past its row's rules, and the share of the rows
// holding text that labels must fill.
constexpr float kRowSlack = 0.25f;
constexpr float kLabelRowShare = 0.5f;
// A grid at most this many text heights tall and this many wide is an icon drawn in the text (a
// boxed warning sign and its word): the text beside it is no column of it.
constexpr float kIconHeight = 3.0f;
constexpr float kIconWidth = 6.0f;
// Texts whose centres lie closer than this many text heights stand on one line.
constexpr float kSameLine = 0.5f;
// Empty rows thinner than this many text heights, and empty columns narrower than this many, are
// gaps between doubled or inset rules.
constexpr float kThinRow = 0.75f;
constexpr float kThinColumn = 1.0f;
// A ruled band holding fewer figures than one text in this many reads as words.
constexpr std::size_t kFiguresInWords = 4;
// A lone label above a ruled row's records stands at least this many text heights above them.
constexpr float kLabelGap = 0.5f;
// A group label stands over a column when it reaches over this share of the column's width.
constexpr float kGroupOverlap = 0.25f;

// Removes the bands flagged in `drop` from a list of boundaries: a band at either end takes its
// outer boundary with it, an inner band joins the band after it.
std::vector<float> without_bands(const std::vector<float>& bounds, const std::vector<bool>& drop) {
  if (bounds.size() < 2)
    return bounds;
  const std::size_t bands = bounds.size() - 1;
  std::vector<bool> keep(bounds.size(), true);
  std::size_t first = 0;
  while (first < bands && drop[first])
    keep[first++] = false;
  std::size_t last = bands;
  while (last > first && drop[last - 1])
    keep[last--] = false;
  for (std::size_t band = first; band < last; ++band) {
    if (drop[band])
      keep[band + 1] = false;
  }
  std::vector<float> out;
  for (std::size_t idx = 0; idx < bounds.size(); ++idx) {
    if (keep[idx])
      out.push_back(bounds[idx]);
  }
  return out;
}

enum class Side { Left, Right };

// A column of texts beside the grid on `side`: each sits inside one of its rows, within reach of
// its outer rule, in no table of the page, and they fill at least two rows (at least half of the
// rows holding text). Anything else beside the grid there means the texts are no column.
bool add_side_column(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                     std::span<const cells::Table> tables,
                     std::span<const model::Primitive> primitives, Side side) {
  const std::optional<float> height = median_text_height(assignments, primitives);
  if (!height || table.column_positions.size() < 2 || table.row_positions.size() < 2)
    return false;
  const float slack = kRowSlack * *height;
  const float left = table.column_positions.front();
  const float right = table.column_positions.back();
  const float top = table.row_positions.front();
  const float bottom = table.row_positions.back();
  if (bottom - top <= kIconHeight * *height && right - left <= kIconWidth * *height)
    return false;
  std::set<std::size_t> text_rows;
  for (const cells::TextAssignment& assignment : assignments)
    text_rows.insert(assignment.row);

  std::set<std::size_t> label_rows;
  float outer = side == Side::Left ? left : right;  // the farthest text edge beside the grid
  // The column's own head may stand across the header rows: one text over several rows, in rows
  // above every label's.
  std::optional<model::BoundingBox> head;
  for (const model::Primitive& primitive : primitives) {
    if (!grid_text::table_text(primitive))
      continue;
    const model::BoundingBox& box = primitive.bbox;
    const float cy = box.y + box.height / 2.0f;
    if (!(top <= cy && cy <= bottom))
      continue;
    const float near_edge = side == Side::Left ? left - (box.x + box.width) : box.x - right;
    if (near_edge < -slack || near_edge > kLabelReach)
      continue;
    if (std::any_of(tables.begin(), tables.end(),
                    [&](const cells::Table& other) { return centre_inside(other, box); })) {
      continue;
    }
    if (box.width > kMaxLabelWidth)
      return false;
    const std::optional<std::size_t> row = row_holding(table.row_positions, box, slack);
    if (!row && head)
      return false;
    if (row) {
      label_rows.insert(*row);
    } else {
      head = box;
    }
    outer = side == Side::Left ? std::fmin(outer, box.x) : std::fmax(outer, box.x + box.width);
  }
  // The head stands in rows above the first label's.
  if (head) {
    const auto below_head =
        std::upper_bound(table.row_positions.begin(), table.row_positions.end(),
                         head->y + head->height - slack, model::FloatTotalLess{});
    const auto head_rows = static_cast<std::size_t>(below_head - table.row_positions.begin());
    if (label_rows.empty() || head_rows > *label_rows.begin())
      return false;
  }
  const std::size_t wanted = std::max<std::size_t>(
      2,
      static_cast<std::size_t>(std::ceil(
          kLabelRowShare * static_cast<float>(text_rows.size() > 1 ? text_rows.size() - 1 : 1))));
  if (label_rows.size() < wanted)
    return false;
  if (side == Side::Left) {
    if (!(outer < left))
      return false;
    table.column_positions.insert(table.column_positions.begin(), outer - slack);
  } else {
    if (!(outer > right))
      return false;
    table.column_positions.push_back(outer + slack);
  }
  return true;
}

// A text of a ruled row: centre y, top, bottom, column, left edge, whether it ends in a colon (a
// label over what follows), whether it holds a figure, whether it starts in lower case and
// whether it is set in bold.
struct Placed {
  float centre;
  float top;
  float bottom;
  std::size_t col;
  float left;
  bool colon;
  bool figure;
  bool lower;
  bool bold;
};

// A line of a ruled row's texts.
struct Line {
  float centre;
  float top;
  float bottom;
  std::size_t columns;  // distinct columns of its texts
  bool in_first_col;
  float first_left;  // left edge of its text in the first column
  bool colon;        // its text in the first column ends in a colon
  bool goes_on;      // a cell of it starts in lower case: wrapped words of the cells above
  bool bold;         // its texts in the first column are all set in bold
};

// The lines of a row's texts (ordered by centre): texts whose centres lie within half a text
// height of the line's first. `first_col` is the column lines start rows from.
std::vector<Line> lines_of(std::span<const Placed> placed, std::size_t first_col, float height) {
  std::vector<Line> lines;
  std::vector<std::size_t> line_cols;          // columns of the current line
  std::vector<std::pair<float, bool>> starts;  // per column of it: leftmost text, lower case
  // A line goes on the cells above when the leftmost text of one of its cells starts in lower
  // case.
  const auto close_line = [&] {
    if (!lines.empty()) {
      lines.back().goes_on =
          std::any_of(starts.begin(), starts.end(), [](const auto& start) { return start.second; });
    }
  };
  for (const Placed& item : placed) {
    if (lines.empty() || item.centre - lines.back().centre > kSameLine * height) {
      close_line();
      lines.push_back({item.centre, item.top, item.bottom, 0, false, 0.0f, false, false, false});
      line_cols.clear();
      starts.clear();
    }
    Line& line = lines.back();
    line.top = std::fmin(line.top, item.top);
    line.bottom = std::fmax(line.bottom, item.bottom);
    const auto known = std::find(line_cols.begin(), line_cols.end(), item.col);
    if (known == line_cols.end()) {
      line_cols.push_back(item.col);
      starts.emplace_back(item.left, item.lower);
      ++line.columns;
    } else if (auto& start = starts[static_cast<std::size_t>(known - line_cols.begin())];
               item.left < start.first) {
      start = {item.left, item.lower};
    }
    if (item.col == first_col) {
      line.first_left = line.in_first_col ? std::fmin(line.first_left, item.left) : item.left;
      line.colon = line.colon || item.colon;
      line.bold = line.in_first_col ? line.bold && item.bold : item.bold;
      line.in_first_col = true;
    }
  }
  close_line();
  return lines;
}

}  // namespace

bool add_label_column(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                      std::span<const cells::Table> tables,
                      std::span<const model::Primitive> primitives) {
  return add_side_column(table, assignments, tables, primitives, Side::Left);
}

bool add_right_column(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                      std::span<const cells::Table> tables,
                      std::span<const model::Primitive> primitives) {
  return add_side_column(table, assignments, tables, primitives, Side::Right);
}

bool split_line_rows(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                     std::span<const model::Primitive> primitives) {
  const std::optional<float> height = median_text_height(assignments, primitives);
  if (!height)
    return false;
  const std::size_t rows = table.row_count();
  std::vector<std::vector<Placed>> by_row(rows);
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row == 0 || assignment.row >= rows)
      continue;
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    const model::BoundingBox& box = primitive.bbox;
    const std::string_view content =
        primitive.text() != nullptr ? model::trim(primitive.text()->content) : std::string_view{};
    by_row[assignment.row].push_back(
        {box.y + box.height / 2.0f, box.y, box.y + box.height, assignment.col, box.x,
         !content.empty() && content.back() == ':', wrapped::holds_digit(primitive),
         model::starts_lower_case(content), primitive.text() != nullptr && primitive.text()->bold});
  }
  // The table's key column: the first that holds text in a body row.
  std::size_t key_col = table.column_count();
  for (const std::vector<Placed>& placed : by_row) {
    for (const Placed& item : placed)
      key_col = std::min(key_col, item.col);
  }
  std::vector<float> added;
  for (std::vector<Placed>& placed : by_row) {
    if (placed.size() < 4)
      continue;
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
      return model::float_total_less(a.centre, b.centre);
    });
    // Lines start rows from the band's first filled column; a band of words (column heads wrapped
    // over several lines, a figure among them at most now and then) from the table's key column,
    // which such a band leaves empty.
    std::size_t first_col = placed.front().col;
    for (const Placed& item : placed)
      first_col = std::min(first_col, item.col);
    const auto figures = static_cast<std::size_t>(std::count_if(
        placed.begin(), placed.end(), [](const Placed& item) { return item.figure; }));
    if (kFiguresInWords * figures < placed.size())
      first_col = key_col;
    const std::vector<Line> lines = lines_of(placed, first_col, *height);
    const auto starts_row = [](const Line& line) { return line.columns >= 2 && line.in_first_col; };
    // A lone text in the first column set off by a blank line from a record under it is a group
    // label over the records that follow, a row of its own, when it reads as one: it ends in a
    // colon, or the record's label stands indented from it. A label wrapped onto the line of its
    // values goes on from the same edge.
    const auto group_label = [&](const Line& line, const Line& next) {
      return line.columns == 1 && line.in_first_col && next.in_first_col &&
             next.top - line.bottom > kLabelGap * *height &&
             (line.colon || std::fabs(next.first_left - line.first_left) > kSameLine * *height);
    };
    // Lone lines in the first column set in bold over records that are not are group labels too,
    // however close they are set: each is a row of its own.
    const bool plain_records = std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
      return starts_row(line) && !line.bold;
    });
    const auto bold_label = [&](const Line& line) {
      return plain_records && line.columns == 1 && line.in_first_col && line.bold;
    };
    if (lines.size() < 2 || !(starts_row(lines.front()) || group_label(lines[0], lines[1]) ||
                              bold_label(lines[0])))
      continue;
    for (std::size_t idx = 1; idx < lines.size(); ++idx) {
      if (!(starts_row(lines[idx]) || bold_label(lines[idx])) || lines[idx].goes_on)
        continue;
      const Line& above = lines[idx - 1];
      const Line& below = lines[idx];
      added.push_back(above.bottom <= below.top ? (above.bottom + below.top) / 2.0f
                                                : (above.centre + below.centre) / 2.0f);
    }
  }
  if (added.empty())
    return false;
  table.row_positions.insert(table.row_positions.end(), added.begin(), added.end());
  std::sort(table.row_positions.begin(), table.row_positions.end(), model::FloatTotalLess{});
  return true;
}

bool split_group_heads(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                       std::span<const model::Primitive> primitives) {
  const std::optional<float> height = median_text_height(assignments, primitives);
  if (!height || table.row_count() < 2)
    return false;
  const std::vector<float>& cols = table.column_positions;
  struct Head {
    model::BoundingBox box;
    std::size_t col;
    bool words;  // holds a letter
  };
  std::vector<Head> heads;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row == 0 && assignment.col < table.column_count()) {
      const model::Primitive& primitive = primitives[assignment.primitive_index];
      heads.push_back({primitive.bbox, assignment.col, wrapped::holds_letter(primitive)});
    }
  }
  const auto centre = [](const model::BoundingBox& box) { return box.y + box.height / 2.0f; };
  std::stable_sort(heads.begin(), heads.end(), [&](const Head& a, const Head& b) {
    return model::float_total_less(centre(a.box), centre(b.box));
  });
  // The first gap between two lines of the row under which a group label's columns each hold a
  // head.
  for (std::size_t split = 1; split < heads.size(); ++split) {
    if (!(centre(heads[split].box) - centre(heads[split - 1].box) > kSameLine * *height))
      continue;
    // Heads are words: figures under a label are a row of the body.
    std::set<std::size_t> below;
    float top = heads[split].box.y;
    for (std::size_t idx = split; idx < heads.size(); ++idx) {
      if (!heads[idx].words)
        return false;
      below.insert(heads[idx].col);
      top = std::fmin(top, heads[idx].box.y);
    }
    float bottom = heads[0].box.y + heads[0].box.height;
    bool grouped = false;
    for (std::size_t idx = 0; idx < split; ++idx) {
      const model::BoundingBox& box = heads[idx].box;
      bottom = std::fmax(bottom, box.y + box.height);
      // The columns the label reaches over by a quarter of their width at least.
      std::size_t covered = 0;
      bool all_headed = true;
      for (std::size_t col = 0; col + 1 < cols.size(); ++col) {
        const float overlap =
            std::fmin(box.x + box.width, cols[col + 1]) - std::fmax(box.x, cols[col]);
        if (!(overlap >= kGroupOverlap * (cols[col + 1] - cols[col])))
          continue;
        ++covered;
        all_headed = all_headed && below.contains(col);
      }
      grouped = grouped || (covered >= 2 && all_headed);
    }
    if (!grouped)
      return false;
    // Between the lines, or between their centres where their boxes overlap.
    const float at = bottom <= top
                         ? (bottom + top) / 2.0f
                         : (centre(heads[split - 1].box) + centre(heads[split].box)) / 2.0f;
    if (!(table.row_positions[0] < at && at < table.row_positions[1]))
      return false;
    table.row_positions.insert(table.row_positions.begin() + 1, at);
    return true;
  }
  return false;
}

bool drop_thin_empty_bands(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                           std::span<const model::Primitive> primitives) {
  const std::optional<float> height = median_text_height(assignments, primitives);
  if (!height)
    return false;
  const std::size_t rows = table.row_count();
  const std::size_t cols = table.column_count();
  std::vector<bool> row_filled(rows, false);
  std::vector<bool> col_filled(cols, false);
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row < rows)
      row_filled[assignment.row] = true;
    if (assignment.col < cols)
      col_filled[assignment.col] = true;
  }
  std::vector<bool> drop_row(rows, false);
  std::vector<bool> drop_col(cols, false);
  bool changed = false;
  for (std::size_t row = 0; row < rows; ++row) {
    const float size = table.row_positions[row + 1] - table.row_positions[row];
    drop_row[row] = !row_filled[row] && size < kThinRow * *height;
    changed = changed || drop_row[row];
  }
  for (std::size_t col = 0; col < cols; ++col) {
    const float size = table.column_positions[col + 1] - table.column_positions[col];
    drop_col[col] = !col_filled[col] && size < kThinColumn * *height;
    changed = changed || drop_col[col];
  }
  if (!changed)
    return false;
  table.row_positions = without_bands(table.row_positions, drop_row);
  table.column_positions = without_bands(table.column_positions, drop_col);
  return true;
}

}  // namespace kivo::structure::detectors::table::lattice::refine
