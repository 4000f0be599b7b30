#include "structure/detectors/table/lattice/detect.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "model/number_text.hpp"
#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/detectors/table/cells/construct.hpp"
#include "structure/detectors/table/cells/grouping.hpp"
#include "structure/detectors/table/colour_tokens.hpp"
#include "structure/detectors/table/figures.hpp"
#include "structure/detectors/table/intersections.hpp"
#include "structure/detectors/table/lattice/caption_bands.hpp"
#include "structure/detectors/table/lattice/extend.hpp"
#include "structure/detectors/table/lattice/headers.hpp"
#include "structure/detectors/table/lattice/merged.hpp"
#include "structure/detectors/table/lattice/refine.hpp"
#include "structure/detectors/table/lattice/spans.hpp"
#include "structure/detectors/table/marks.hpp"
#include "structure/detectors/table/prose.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

// True when the table's texts stand in at least `min_rows` rows and `min_columns` columns, with
// some row holding text in `min_columns` columns and some column in `min_rows` rows. A grid holding
// a single row or column of text, or texts scattered one per row and column (the labels of a chart
// between its grid lines, a word in a box beside a swatch), is no table, however many cells its
// rules make.
bool fills_two_ways(std::span<const cells::TextAssignment> assignments, std::size_t rows,
                    std::size_t cols, std::size_t min_rows, std::size_t min_columns) {
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  cells.reserve(assignments.size());
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row < rows && assignment.col < cols)
      cells.emplace_back(assignment.row, assignment.col);
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  // Texts per row and per column, each cell counted once.
  std::vector<std::size_t> in_row(rows, 0);
  std::vector<std::size_t> in_col(cols, 0);
  for (const auto& [row, col] : cells) {
    ++in_row[row];
    ++in_col[col];
  }
  const auto lines_with_text = [](const std::vector<std::size_t>& counts) {
    return static_cast<std::size_t>(
        std::count_if(counts.begin(), counts.end(), [](std::size_t count) { return count > 0; }));
  };
  const auto fullest = [](const std::vector<std::size_t>& counts) {
    return counts.empty() ? std::size_t{0} : *std::max_element(counts.begin(), counts.end());
  };
  return lines_with_text(in_row) >= min_rows && lines_with_text(in_col) >= min_columns &&
         fullest(in_row) >= min_columns && fullest(in_col) >= min_rows;
}

// How many cells of a grid hold at least one text.
std::size_t filled_cells(std::span<const cells::TextAssignment> assignments) {
  std::vector<std::pair<std::size_t, std::size_t>> filled;
  filled.reserve(assignments.size());
  for (const cells::TextAssignment& assignment : assignments)
    filled.emplace_back(assignment.row, assignment.col);
  std::sort(filled.begin(), filled.end());
  return static_cast<std::size_t>(std::unique(filled.begin(), filled.end()) - filled.begin());
}

// True when the grid is a drawing's, not a table's: its cells are nearly all empty and its rules
// run through many of its texts (a chart's gridlines, a patterned background under captions and
// letter-spaced lines). A table's rules go round its texts, and even a sparse form's empty grid
// leaves its labels whole.
bool drawn_through(const cells::Table& table, std::span<const cells::TextAssignment> assignments,
                   std::span<const model::Primitive> primitives, float tolerance) {
  constexpr std::size_t kCellsPerText = 20;  // at most one grid cell in this many holds text
  constexpr std::size_t kTextsPerCut = 4;    // at least one text in this many is cut
  if (table.cells.empty() || assignments.empty())
    return false;
  if (filled_cells(assignments) * kCellsPerText >= table.row_count() * table.column_count())
    return false;
  return merged::texts_cut_by_rules(table, assignments, primitives, tolerance) * kTextsPerCut >=
         assignments.size();
}

// True when a grid's texts crowd into few of its cells: at least two texts for each cell that
// holds any. A table's values stand one a cell.
bool crowded(std::span<const cells::TextAssignment> assignments) {
  return 2 * filled_cells(assignments) <= assignments.size();
}

// Share of a grid's cells that hold text, below which a grid is not reached past its rules.
constexpr float kExtendFill = 0.4f;

float filled_share(std::span<const cells::TextAssignment> assignments, std::size_t rows,
                   std::size_t cols) {
  if (rows == 0 || cols == 0)
    return 0.0f;
  std::vector<std::size_t> cells;
  cells.reserve(assignments.size());
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.row < rows && assignment.col < cols)
      cells.push_back(assignment.row * cols + assignment.col);
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return static_cast<float>(cells.size()) / static_cast<float>(rows * cols);
}

// How the grid was fitted to its text.
struct Fitting {
  bool refined = false;  // the grid was changed
  bool grown = false;    // rows or columns placed by the text, not by rules
  bool too_small = false;  // dropping empty bands left fewer rows or columns than a table has
};

// The rules place the table; its text fits the grid to the rows and columns it really has.
// `assignments` follow the grid as it changes.
Fitting fit_grid_to_text(cells::Table& table, std::vector<cells::TextAssignment>& assignments,
                         std::span<const cells::Table> tables, const TableSettings& settings,
                         std::span<const model::Primitive> primitives) {
  Fitting fitting;
  const auto reassign = [&](bool grown) {
    assignments = cells::assign_text_to_table(table, primitives);
    fitting.refined = true;
    fitting.grown = fitting.grown || grown;
  };
  // A caption or notes set inside the frame are no rows; the rules still give the rest as it
  // stands.
  if (caption_bands::drop_caption_bands(table, assignments, primitives))
    assignments = cells::assign_text_to_table(table, primitives);
  const bool labelled = refine::add_label_column(table, assignments, tables, primitives);
  if (labelled)
    reassign(true);
  // A grid that holds a table by itself (text in two ways, most cells filled) reaches the cells
  // its text continues past the rules; a drawing's grid (a chart's, a diagram's, their labels
  // beside and under it) is not made a table, nor grown, by them.
  const bool holds_table =
      fills_two_ways(assignments, table.row_count(), table.column_count(), settings.min_rows,
                     settings.min_columns) &&
      filled_share(assignments, table.row_count(), table.column_count()) >= kExtendFill;
  if (holds_table && refine::add_right_column(table, assignments, tables, primitives))
    reassign(true);
  if (holds_table && extend::add_row_below(table, assignments, tables, primitives))
    reassign(true);
  if (holds_table && extend::split_gapped_columns(table, assignments, primitives))
    reassign(true);
  if (holds_table && refine::split_group_heads(table, assignments, primitives))
    reassign(true);
  if (refine::split_line_rows(table, assignments, primitives)) {
    reassign(true);
    // Row labels beside a band of lines no rule parts stand level with the rows just split.
    if (!labelled && refine::add_label_column(table, assignments, tables, primitives))
      reassign(true);
  }
  if (refine::drop_thin_empty_bands(table, assignments, primitives)) {
    if (table.row_count() < settings.min_rows || table.column_count() < settings.min_columns) {
      fitting.too_small = true;
      return fitting;
    }
    reassign(false);
  }
  return fitting;
}

// True when the grid's text is no table's, whatever its rules: text in one row or column, a
// drawing's grid, a drawn figure's labels, a code listing, running text, formulas or a plot's
// labels. `every_cell_ruled`: every cell of the grid is closed by drawn rules on all four sides.
bool rejected(const cells::Table& table, std::span<const cells::TextAssignment> assignments,
              const TableSettings& settings, std::span<const model::Primitive> primitives,
              bool every_cell_ruled) {
  if (!fills_two_ways(assignments, table.row_count(), table.column_count(), settings.min_rows,
                      settings.min_columns))
    return true;
  if (drawn_through(table, assignments, primitives, settings.intersection_tolerance))
    return true;
  // A drawn figure's labels and tags and the lines of a code listing line up like cells whatever
  // rules close them.
  if (figures::inside_drawn_figure(table, assignments, primitives, every_cell_ruled) ||
      figures::texts_in_own_boxes(assignments, primitives) ||
      figures::colour_coded_tokens(assignments, primitives) ||
      figures::code_listing(assignments, primitives)) {
    return true;
  }
  // Running text, formulas and a plot's labels may line up like cells; they are no table. A grid
  // whose every cell its rules close is one, whatever its cells hold (a calendar, a times table,
  // a table of signs), unless its texts crowd into few of its cells as a plot's tick labels do
  // round the box the plot is drawn in.
  return prose::rows_are_sentences(assignments, primitives) ||
         ((!every_cell_ruled || crowded(assignments)) &&
          marks::mostly_tick_labels(assignments, primitives, marks::tick_runs(primitives))) ||
         (!every_cell_ruled && (marks::mostly_formula_pieces(assignments, primitives) ||
                                marks::mostly_symbols(assignments, primitives)));
}

// The cells of the header rows a head covers hold its text: no neighbour's span reaches into
// them. They take part in the spans as texts of their own; only the assignments' spans are used.
// Empty when no head covers rows.
std::vector<cells::TextAssignment> occupied_cells(
    std::span<const cells::TextAssignment> assignments,
    const std::map<std::size_t, GridHeader::Cover>& covers) {
  std::vector<cells::TextAssignment> occupying;
  if (std::none_of(covers.begin(), covers.end(),
                   [](const auto& cover) { return cover.second.rowspan > 0; })) {
    return occupying;
  }
  occupying.assign(assignments.begin(), assignments.end());
  for (const cells::TextAssignment& assignment : assignments) {
    const auto cover = covers.find(assignment.primitive_index);
    if (cover == covers.end())
      continue;
    for (std::size_t row = cover->second.first_row;
         row < cover->second.first_row + cover->second.rowspan; ++row) {
      occupying.push_back({assignment.primitive_index, row, assignment.col});
    }
  }
  return occupying;
}

// The cell and header hints of the placed entries. `header`: the first row is a header found
// from the text; `known`: the grid's header as the caller gives it, when it does.
void emit_cell_hints(std::span<spans::SpanEntry> entries,
                     std::span<const cells::TextAssignment> assignments,
                     const std::map<std::size_t, GridHeader::Cover>& covers,
                     std::span<const model::Primitive> primitives, float confidence,
                     const GridHeader* known, bool header, std::vector<DetectedHint>& out) {
  for (std::size_t entry_idx = 0; entry_idx < entries.size(); ++entry_idx) {
    spans::SpanEntry& entry = entries[entry_idx];
    if (primitives[entry.primitive_index].has_format_hints())
      continue;
    // A grid of the table's own lines has one line per row: a text never spans rows (the boxes
    // of tightly set lines overlap and would reach into an empty cell above or below).
    if (known != nullptr && entry_idx < assignments.size()) {
      entry.row = assignments[entry_idx].row;
      entry.rowspan = 1;
    }
    if (const auto cover = covers.find(entry.primitive_index); cover != covers.end()) {
      if (cover->second.colspan > 0) {
        entry.col = cover->second.first_col;
        entry.colspan = model::saturating_narrow<std::uint32_t>(cover->second.colspan);
      }
      if (cover->second.rowspan > 0) {
        entry.row = cover->second.first_row;
        entry.rowspan = model::saturating_narrow<std::uint32_t>(cover->second.rowspan);
      }
    }
    const auto col = model::saturating_narrow<std::uint32_t>(entry.col);
    // A first-row header text keeps only its column, unless it spans cells (a merged header
    // cell): its cell hint then carries the spans and its header hint rides beside it.
    if (header && entry.row == 0 && entry.rowspan == 1 && entry.colspan == 1) {
      out.push_back({model::SemanticHint::from_heuristic(model::hint_kind::TableHeader{col},
                                                         confidence, kDetectorName),
                     entry.primitive_index});
      continue;
    }
    out.push_back({model::SemanticHint::from_heuristic(
                       model::hint_kind::TableCell{model::saturating_narrow<std::uint32_t>(entry.row),
                                                   col, entry.rowspan, entry.colspan},
                       confidence, kDetectorName),
                   entry.primitive_index});
    // A header row below the first keeps its row and spans: its header hint rides beside the
    // cell hint.
    if ((known != nullptr && entry.row < known->rows) || (header && entry.row == 0)) {
      out.push_back({model::SemanticHint::from_heuristic(model::hint_kind::TableHeader{col},
                                                         confidence, kDetectorName),
                     entry.primitive_index});
    }
  }
}

// `ruled`: every cell of the grid as found is closed by drawn rules on all four sides.
// `rows_drawn`: the cells as found are closed over and under by drawn rules.
void add_table_hints(cells::Table table, std::span<const cells::Table> tables,
                     const TableSettings& settings, std::span<const model::Primitive> primitives,
                     float confidence, const GridHeader* known, bool ruled, bool rows_drawn,
                     std::vector<DetectedHint>& out) {
  std::vector<cells::TextAssignment> assignments = cells::assign_text_to_table(table, primitives);
  // The rows as the rules draw them, before the text splits or adds rows.
  const spans::DrawnRows drawn = rows_drawn ? spans::drawn_rows(table) : spans::DrawnRows{};
  // A grid drawn from the table's own lines needs no fitting.
  Fitting fitting;
  if (known == nullptr)
    fitting = fit_grid_to_text(table, assignments, tables, settings, primitives);
  if (fitting.too_small || rejected(table, assignments, settings, primitives, ruled && !fitting.grown))
    return;
  // Texts in a merged cell of a grid the rules give as it stands belong to that cell: its top-left
  // position, its rows and columns (a label centred beside the rows it groups, a group label over
  // its columns), whichever grid cell their centres fall in.
  std::vector<merged::Placement> placed;
  if (known == nullptr && !fitting.refined) {
    placed = merged::placements(table, assignments, settings.intersection_tolerance);
    merged::move_assignments(assignments, placed);
  }
  const bool header = (known == nullptr || known->rows == 0) && table.row_positions.size() >= 3 &&
                      headers::first_row_is_header(assignments, primitives);
  std::map<std::size_t, GridHeader::Cover> covers;
  if (known != nullptr) {
    for (const GridHeader::Cover& cover : known->covers)
      covers.emplace(cover.primitive_index, cover);
  }
  const std::vector<cells::TextAssignment> occupying = occupied_cells(assignments, covers);
  std::vector<spans::SpanEntry> entries = spans::span_entries(
      table, occupying.empty() ? std::span<const cells::TextAssignment>(assignments) : occupying,
      primitives, rows_drawn ? &drawn : nullptr, settings.intersection_tolerance);
  entries.resize(assignments.size());
  merged::apply(entries, placed);
  emit_cell_hints(entries, assignments, covers, primitives, confidence, known, header, out);
}

}  // namespace

std::vector<DetectedHint> edges_to_hints(const TableSettings& settings,
                                         std::span<const edges::Edge> edges,
                                         std::span<const model::Primitive> primitives,
                                         float confidence, bool relaxed, WorkBudget* budget) {
  const float tolerance = settings.intersection_tolerance;
  const std::vector<intersections::Intersection> points =
      intersections::find_intersections(edges, tolerance, budget);
  if (points.size() < 4)
    return {};
  const std::vector<cells::CellRect> cells =
      cells::construct_cells(points, edges, relaxed, tolerance, budget);
  if (cells.empty())
    return {};
  const std::vector<cells::Table> tables = cells::group_into_tables(
      cells, primitives, settings.min_rows, tolerance, settings.min_columns);
  // Each table's hints carry its number, so tables side by side are read each whole.
  std::vector<DetectedHint> out;
  std::uint32_t number = 0;
  for (const cells::Table& table : tables) {
    const std::size_t first = out.size();
    add_table_hints(table, tables, settings, primitives, confidence, nullptr, !relaxed, true, out);
    if (out.size() == first)
      continue;
    for (std::size_t idx = first; idx < out.size(); ++idx)
      out[idx].table = number;
    ++number;
  }
  return out;
}

std::vector<DetectedHint> grid_to_hints(const TableSettings& settings, std::span<const float> xs,
                                        std::span<const float> ys,
                                        std::span<const model::Primitive> primitives,
                                        float confidence) {
  std::vector<DetectedHint> out;
  const std::optional<cells::Table> table = cells::complete_grid_table(
      xs, ys, primitives, settings.min_rows, settings.intersection_tolerance, settings.min_columns);
  if (table)
    add_table_hints(*table, std::span<const cells::Table>(&*table, 1), settings, primitives,
                    confidence, nullptr, false, false, out);
  return out;
}

std::vector<DetectedHint> grid_to_hints(const TableSettings& settings, std::span<const float> xs,
                                        std::span<const float> ys,
                                        std::span<const model::Primitive> primitives,
                                        float confidence, const GridHeader& header) {
  std::vector<DetectedHint> out;
  const std::optional<cells::Table> table = cells::complete_grid_table(
      xs, ys, primitives, settings.min_rows, settings.intersection_tolerance, settings.min_columns);
  if (table)
    add_table_hints(*table, std::span<const cells::Table>(&*table, 1), settings, primitives,
                    confidence, &header, false, false, out);
  return out;
}

}  // namespace kivo::structure::detectors::table::lattice
