#include "structure/detectors/table/table_detector.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"
#include "structure/detectors/table/edges/extract.hpp"
#include "structure/detectors/table/edges/merge.hpp"
#include "structure/detectors/table/lattice/card_grid.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/lattice/framed.hpp"
#include "structure/detectors/table/lattice/virtual_edges.hpp"
#include "structure/detectors/table/repeated_layout.hpp"
#include "structure/detectors/table/stream.hpp"
#include "structure/detectors/table/work_budget.hpp"

namespace kivo::structure::detectors::table {
namespace {

// Steps a page's crossing search and cell construction may take. Ordinary tables need a few per
// cell; a budget this size still handles a page-filling 100 x 100 grid, while dense rule grids that
// would take minutes (a cell search is quartic in the distinct rule positions) stop here.
constexpr std::size_t kRuledStepBudget = 4'000'000;

void warn_budget(const DetectionContext& context, std::string_view search,
                 std::string_view skipped) {
  if (context.warnings == nullptr)
    return;
  context.warnings->push_back(model::Warning{
      model::str_cat("TableDetector: ", search, " stopped after ", std::to_string(kRuledStepBudget),
                     " steps; ", skipped, " skipped on this page"),
      context.page, model::WarningKind::PartialExtraction});
}

// The ruled and row-ruled paths; empty when they find nothing. `boxed` tells whether the hints
// come from a grid of rules drawn both ways (cells closed by rules), not from rules across only.
std::vector<DetectedHint> ruled_hints(const TableSettings& settings,
                                      std::span<const model::Primitive> primitives,
                                      const DetectionContext& context, bool& boxed) {
  // Boxes set apart by narrow gutters: each box is a cell, whatever rules lie inside it.
  if (const std::optional<lattice::CardGrid> cards =
          lattice::card_grid(primitives, settings.intersection_tolerance)) {
    std::vector<DetectedHint> hints =
        lattice::grid_to_hints(settings, cards->xs, cards->ys, primitives,
                               settings.lattice_confidence, lattice::GridHeader{});
    if (!hints.empty()) {
      boxed = true;
      return hints;
    }
  }
  std::vector<edges::Edge> found = edges::extract_edges(primitives, settings.edge_config);
  if (found.empty())
    return {};
  found = edges::snap_and_merge(std::move(found), settings.edge_config);
  std::vector<edges::Edge> horizontal;
  bool has_vertical = false;
  for (const edges::Edge& edge : found) {
    if (edge.orientation == edges::EdgeOrientation::Horizontal) {
      horizontal.push_back(edge);
    } else {
      has_vertical = true;
    }
  }
  if (horizontal.empty())
    return {};
  WorkBudget budget(kRuledStepBudget);
  std::vector<DetectedHint> hints =
      has_vertical
          ? lattice::edges_to_hints(settings, found, primitives, settings.lattice_confidence,
                                    settings.relaxed_cells, &budget)
          : lattice::detect_with_virtual_edges(settings, horizontal, primitives, &budget);
  if (budget.exhausted())
    warn_budget(context, "ruled-table search", "ruled tables");
  boxed = has_vertical && !hints.empty();
  // Long rules of one extent with no grid between them: a table framed above and under its
  // header and at its bottom.
  if (hints.empty())
    hints = lattice::detect_framed_tables(settings, horizontal, primitives);
  return hints;
}

// Drops every candidate table most of whose texts are vertical writing: columns of it, set side
// by side or in tiers one above another, line up like cells (the more so on a page read turned,
// where they lie as level lines), but are no table. Vertical writing in boxes its rules close is
// a table's, read in its writing direction; the caller keeps those.
void drop_vertical_writing(std::vector<DetectedHint>& hints,
                           std::span<const model::Primitive> primitives) {
  const auto written_down = [primitives](const DetectedHint& detected) {
    if (detected.primitive_index >= primitives.size())
      return false;
    const model::PrimitiveKind::Text* text = primitives[detected.primitive_index].text();
    return text != nullptr && text->direction == model::TextDirection::Ttb;
  };
  if (std::none_of(hints.begin(), hints.end(), written_down))
    return;
  // Per table, its distinct texts and those of them written down.
  std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> counts;
  std::set<std::size_t> seen;
  for (const DetectedHint& detected : hints) {
    if (detected.primitive_index >= primitives.size() ||
        primitives[detected.primitive_index].text() == nullptr ||
        !seen.insert(detected.primitive_index).second)
      continue;
    auto& [texts, down] = counts[detected.table];
    ++texts;
    down += written_down(detected) ? 1 : 0;
  }
  std::erase_if(hints, [&counts](const DetectedHint& detected) {
    const auto found = counts.find(detected.table);
    return found != counts.end() && 2 * found->second.second > found->second.first;
  });
}

// Rewrites the page's hints as continuation cells when their distinct columns match the open
// table's columns: as many of them, and each column's left text edge within `tolerance` of the
// open table's column edge of the same rank. Marks or frames that form a grid on every page have
// the count but not the positions of the table above them, so they do not chain pages together.
void continue_open_table(std::vector<DetectedHint>& hints,
                         std::span<const model::Primitive> primitives,
                         const DetectionContext& context, float tolerance) {
  if (!context.open_table_columns)
    return;
  // The leftmost text edge of each column index.
  std::map<std::uint32_t, float> left_edges;
  for (const DetectedHint& detected : hints) {
    std::optional<std::uint32_t> col;
    if (const auto* cell = detected.hint.kind.get_if<model::HintKind::TableCell>()) {
      col = cell->col;
    } else if (const auto* header = detected.hint.kind.get_if<model::HintKind::TableHeader>()) {
      col = header->col;
    }
    if (!col)
      continue;
    const float x = detected.primitive_index < primitives.size()
                        ? primitives[detected.primitive_index].bbox.x
                        : std::numeric_limits<float>::infinity();
    const auto [found, fresh] = left_edges.emplace(*col, x);
    if (!fresh)
      found->second = std::fmin(found->second, x);
  }
  const std::vector<float>& open = *context.open_table_columns;
  if (left_edges.size() != open.size())
    return;
  std::size_t rank = 0;
  for (const auto& [col, x] : left_edges) {
    if (!(std::fabs(x - open[rank++]) <= tolerance))
      return;
  }
  for (DetectedHint& detected : hints) {
    model::HintKind& kind = detected.hint.kind;
    if (const auto* cell = kind.get_if<model::HintKind::TableCell>()) {
      kind = model::HintKind::TableCellContinuation{cell->row, cell->col, cell->rowspan,
                                                    cell->colspan};
    } else if (const auto* header = kind.get_if<model::HintKind::TableHeader>()) {
      kind = model::HintKind::TableCellContinuation{0, header->col, 1, 1};
    }
  }
}

template <typename Value>
void reset(std::vector<std::string>& messages, Value& value, Value fallback, bool out_of_range,
           std::string_view owner, std::string_view setting, std::string_view fallback_text) {
  if (!out_of_range)
    return;
  std::string shown;
  if constexpr (std::is_floating_point_v<Value>) {
    shown = model::float_text(value);
  } else {
    shown = std::to_string(value);
  }
  messages.push_back(
      model::str_cat(owner, ": ", setting, " ", shown, " clamped to ", fallback_text));
  value = fallback;
}

}  // namespace

std::vector<DetectedHint> TableDetector::detect(std::span<const model::Primitive> primitives,
                                                const DetectionContext& context) const {
  bool boxed = false;
  std::vector<DetectedHint> hints = ruled_hints(settings, primitives, context, boxed);
  if (!boxed)
    drop_vertical_writing(hints, primitives);
  if (hints.empty()) {
    hints = stream::detect_stream_tables(settings, primitives, context);
    drop_vertical_writing(hints, primitives);
  }
  repeated_layout::remember(context.table_layouts, hints, primitives, settings.x_tolerance);
  continue_open_table(hints, primitives, context, settings.x_tolerance);
  return hints;
}

std::vector<std::string> TableDetector::validate() {
  const TableSettings defaults;
  std::vector<std::string> messages;
  TableSettings& s = settings;
  constexpr std::string_view kOwner = "TableDetector";
  reset(messages, s.lattice_confidence, defaults.lattice_confidence,
        s.lattice_confidence < 0.0f || s.lattice_confidence > 1.0f, kOwner, "lattice_confidence",
        "0.85");
  reset(messages, s.stream_confidence, defaults.stream_confidence,
        s.stream_confidence < 0.0f || s.stream_confidence > 1.0f, kOwner, "stream_confidence",
        "0.65");
  reset(messages, s.min_columns, defaults.min_columns, s.min_columns < 2, kOwner, "min_columns",
        "2");
  reset(messages, s.min_rows, defaults.min_rows, s.min_rows < 2, kOwner, "min_rows", "2");
  reset(messages, s.intersection_tolerance, defaults.intersection_tolerance,
        s.intersection_tolerance <= 0.0f, kOwner, "intersection_tolerance", "0.005");
  reset(messages, s.x_tolerance, defaults.x_tolerance,
        s.x_tolerance <= 0.0f || s.x_tolerance > 0.2f, kOwner, "x_tolerance", "0.015");
  reset(messages, s.y_gap_factor, defaults.y_gap_factor, s.y_gap_factor <= 1.0f, kOwner,
        "y_gap_factor", "2.0 (must be > 1.0)");
  edges::EdgeConfig& edge = s.edge_config;
  const edges::EdgeConfig edge_defaults;
  constexpr std::string_view kEdgeOwner = "EdgeConfig";
  reset(messages, edge.snap_tolerance, edge_defaults.snap_tolerance, edge.snap_tolerance <= 0.0f,
        kEdgeOwner, "snap_tolerance", "0.005");
  reset(messages, edge.join_tolerance, edge_defaults.join_tolerance, edge.join_tolerance <= 0.0f,
        kEdgeOwner, "join_tolerance", "0.005");
  reset(messages, edge.min_edge_length, edge_defaults.min_edge_length, edge.min_edge_length <= 0.0f,
        kEdgeOwner, "min_edge_length", "0.01");
  reset(messages, edge.max_line_thickness, edge_defaults.max_line_thickness,
        edge.max_line_thickness <= 0.0f, kEdgeOwner, "max_line_thickness", "0.008");
  return messages;
}

}  // namespace kivo::structure::detectors::table
