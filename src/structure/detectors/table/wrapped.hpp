#pragma once
// Wrapped cells: a body line that only goes on the cells of the record above it (a description
// set on several lines under its record) belongs to that record's row, and a line of column heads
// that goes on the heads of the line above belongs to their row.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::detectors::table::wrapped {

// True when the text holds a letter: words, not a figure, a date or a mark.
bool holds_letter(const model::Primitive& primitive);

// True when the text holds a digit.
bool holds_digit(const model::Primitive& primitive);

// A body line as the row test sees it.
struct Line {
  std::span<const std::size_t> columns;  // its texts' columns, ascending and distinct
  bool words_only = false;               // every text holds a letter
  float gap = 0.0f;                      // from the bottom of the line above to its top
};

// True when `line` goes on the cells of the row whose first line fills the columns `lead`
// (ascending and distinct): it holds words only, in columns that first line fills, leaves the
// first of them empty and stands at most a text `height` under the line above. A line with a text
// in the row's first column (a group label, a record of its own) or with a figure starts a row.
bool continues_row(std::span<const std::size_t> lead, const Line& line, float height);

// The left and right edges of a text on a line.
struct Extent {
  float x0 = 0.0f;
  float x1 = 0.0f;
};

// The extents of a line's texts: any line whose `texts` have left and right edges `x0`, `x1`.
template <typename TextLine>
std::vector<Extent> extents(const TextLine& line) {
  std::vector<Extent> out;
  for (const auto& text : line.texts)
    out.push_back({text.x0, text.x1});
  return out;
}

// The extents of each line's texts.
template <typename TextLine>
std::vector<std::vector<Extent>> extents(std::span<const TextLine> lines) {
  std::vector<std::vector<Extent>> out;
  for (const TextLine& line : lines)
    out.push_back(extents(line));
  return out;
}

// True when the `lower` line of column heads goes on the heads of the `upper` line, `gap` under
// it: heads wrapped over several lines, set from the top (every text of the lower line stands
// under a text of the upper) or from the bottom (every text of the upper line stands over a text
// of the lower), at most a text `height` apart. A text over or under texts of two columns (set
// more than a text height apart) is a group label over them, whose line is a row of its own.
bool continues_heads(std::span<const Extent> upper, std::span<const Extent> lower, float gap,
                     float height);

}  // namespace kivo::structure::detectors::table::wrapped
