#pragma once
// Head lines over a stream table's records: the leading lines of a row group that hold only
// words, over a body of records. A grid the body fills one text a cell is as sure with its head
// over it, and head lines set overlapping (a head centred beside heads wrapped over two lines)
// are one head row.

#include <cstddef>
#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/table/stream.hpp"

namespace kivo::structure::detectors::table::head_lines {

// The number of the group's leading rows (ascending tops, texts within `rt`) whose texts all hold
// a letter and no digit, at most three, when at least `min_body` rows follow them; 0 otherwise.
std::size_t leading_word_rows(std::span<const float> group, std::span<const stream::TextAnchor> anchors,
                              std::span<const model::Primitive> primitives, float rt,
                              std::size_t min_body);

// The number of the grid's columns (between ascending `xs`) the centres of the `heads` rows'
// texts stand in.
std::size_t heads_columns(std::span<const float> heads, std::span<const stream::TextAnchor> anchors,
                          std::span<const float> xs, float rt);

// True when the `heads` rows (ascending tops, two or more) are set as one line of heads: each
// row's texts reach down into the next row's texts (a head centred beside a head wrapped over the
// rows) and no blank line parts them.
bool set_as_one(std::span<const float> heads, std::span<const stream::TextAnchor> anchors, float rt);

}  // namespace kivo::structure::detectors::table::head_lines
