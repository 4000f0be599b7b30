#include "structure/detectors/table/lattice/detect.hpp"

#include "model/number_text.hpp"
#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/detectors/table/cells/construct.hpp"
#include "structure/detectors/table/cells/grouping.hpp"
#include "structure/detectors/table/intersections.hpp"
#include "structure/detectors/table/lattice/headers.hpp"
#include "structure/detectors/table/lattice/refine.hpp"
#include "structure/detectors/table/lattice/spans.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

void add_table_hints(cells::Table table, std::span<const cells::Table> tables,
                     const TableSettings& settings, std::span<const model::Primitive> primitives,
                     float confidence, std::vector<DetectedHint>& out) {
  std::vector<cells::TextAssignment> assignments = cells::assign_text_to_table(table, primitives);
  // The rules place the table; its text fits the grid to the rows and columns it really has.
  if (refine::add_label_column(table, assignments, tables, primitives))
    assignments = cells::assign_text_to_table(table, primitives);
  if (refine::split_line_rows(table, assignments, primitives))
    assignments = cells::assign_text_to_table(table, primitives);
  if (refine::drop_thin_empty_bands(table, assignments, primitives)) {
    if (table.row_count() < settings.min_rows || table.column_count() < settings.min_columns)
      return;
    assignments = cells::assign_text_to_table(table, primitives);
  }
  const bool header =
      table.row_positions.size() >= 3 && headers::first_row_is_header(assignments, primitives);
  for (const spans::SpanEntry& entry : spans::span_entries(table, assignments, primitives)) {
    if (primitives[entry.primitive_index].has_format_hints())
      continue;
    model::HintKind kind;
    if (header && entry.row == 0) {
      kind = model::hint_kind::TableHeader{model::saturating_narrow<std::uint32_t>(entry.col)};
    } else {
      kind = model::hint_kind::TableCell{model::saturating_narrow<std::uint32_t>(entry.row),
                                         model::saturating_narrow<std::uint32_t>(entry.col),
                                         entry.rowspan, entry.colspan};
    }
    out.push_back({model::SemanticHint::from_heuristic(std::move(kind), confidence, kDetectorName),
                   entry.primitive_index});
  }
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
  std::vector<DetectedHint> out;
  for (const cells::Table& table : tables)
    add_table_hints(table, tables, settings, primitives, confidence, out);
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
                    confidence, out);
  return out;
}

}  // namespace kivo::structure::detectors::table::lattice
