#pragma once
// Tables a document sets page after page in one layout: each table found records its head row and
// columns; a later row group holding the same head row is the next part of such a table and takes
// its columns, however thinly its rows fill them.

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/settings.hpp"
#include "structure/detectors/table/stream.hpp"
#include "structure/detectors/table_layouts.hpp"

namespace kivo::structure::detectors::table::repeated_layout {

// Records the layout of each table of the page's `hints` whose head row (among its top rows) is
// two texts or more, all short heads (a few words, no digit): those texts with their left edges,
// and the table's column edges (between one column's texts and the next's) then its right edge.
// Does nothing without `layouts`.
void remember(TableLayouts* layouts, std::span<const DetectedHint> hints,
              std::span<const model::Primitive> primitives, float tolerance);

// The table of a row group (ascending tops) one of whose rows, or the page row just above it (set
// off by a blank line, no cell of a table `found` already), is the head row of a recorded layout
// (texts alike, left edges within `xt`): that row and the rows under it in the layout's columns
// (the right edge moved out to the widest row), down to a row with a text left of the columns (a
// page's footer), a wrapped cell's further lines joined to their record's row, the head row marked
// as such. The group's last row closes at `bottom`. Empty when no row is such a head row or fewer
// than settings.min_rows rows would stand in the table.
std::vector<DetectedHint> continued_layout(
    const TableSettings& settings, const TableLayouts* layouts, std::span<const float> group,
    std::span<const float> page_rows, std::span<const DetectedHint> found,
    std::span<const stream::TextAnchor> anchors, std::span<const model::Primitive> primitives,
    float xt, float rt, float bottom);

}  // namespace kivo::structure::detectors::table::repeated_layout
