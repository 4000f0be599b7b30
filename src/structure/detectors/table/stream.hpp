#pragma once
// Tables without rules: rules are synthesised from the alignment of text and handed to the ruled
// back end. Also the clustering both synthesising paths share.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/settings.hpp"

namespace kivo::structure::detectors::table::stream {

// Left edge, top edge, width and height of an eligible text primitive's box (non-blank, no
// format-derived hint), and the primitive's index.
struct TextAnchor {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::size_t primitive_index = 0;
};

// Anchors of the eligible text primitives, in primitive order.
std::vector<TextAnchor> text_anchors(std::span<const model::Primitive> primitives);

// Means of the clusters of ascending `values` (a value within `tolerance` of the running mean of the
// current cluster joins it) that have at least `minimum_count` members.
std::vector<float> cluster_sorted_positions_counted(std::span<const float> values,
                                                    std::size_t minimum_count, float tolerance);

// Whether an alignment held only by a few texts that reach over the alignment before it (the
// right ends of a column's longest labels) stays a column position. The stream path, whose columns
// come from alignments alone, merges it; the virtual-edge path keeps it, as a column whose cells
// are marks rather than text leans on it.
enum class OverreachingEnds { Kept, Merged };

// Column positions: left, centre and right alignments shared by at least two anchors, merged
// ascending with positions within `tolerance` of the last kept one dropped, then one position per
// text column (see merge_column_alignments).
std::vector<float> cluster_x_positions(std::span<const TextAnchor> anchors, float tolerance,
                                       OverreachingEnds ends = OverreachingEnds::Kept);

// Ascending alignment positions reduced to one per text column: a position joins the column of
// the position before it when at least two anchors, widened by half of `tolerance` on each side,
// reach over both (the left, centre and right alignments of the same texts). Each column keeps its
// leftmost position.
std::vector<float> merge_column_alignments(std::span<const float> positions,
                                           std::span<const TextAnchor> anchors, float tolerance,
                                           OverreachingEnds ends = OverreachingEnds::Kept);

// Share of the (row, column anchor) pairs of a row group that hold text: column anchors are the
// page's distinct text left edges (more than `xt` apart); each anchor whose top lies within `rt`
// of the group counts for its nearest row and nearest column anchor.
float row_group_fill(std::span<const TextAnchor> anchors, std::span<const float> group, float xt,
                     float rt);

// The rows of a group (ascending tops) that start a record. A row whose line only goes on the
// cells of the row above (a wrapped description: words only, its first column empty, close under
// it) joins that row; `xs` are the left edges of the columns, `tolerance` how far a text's top
// lies from its row's.
std::vector<float> record_rows(std::span<const float> group, std::span<const TextAnchor> anchors,
                               std::span<const float> xs, float tolerance,
                               std::span<const model::Primitive> primitives);

// Stream tables of the page: text rows split into groups at large vertical gaps, each group's
// synthesised grid of rules (complete, so it needs no crossing or cell search) run through the
// ruled back end with the stream confidence, and kept when its text fills at least 30% of the
// (row, column) pairs. Top group first. Whether a group is a table is judged line by line; the
// table then gives a wrapped cell's further lines to their record's row.
std::vector<DetectedHint> detect_stream_tables(const TableSettings& settings,
                                               std::span<const model::Primitive> primitives,
                                               const DetectionContext& context);

}  // namespace kivo::structure::detectors::table::stream
