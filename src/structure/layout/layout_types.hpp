#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/geometry.hpp"

namespace kivo::structure::layout {

// Settings of the heuristic layout analyser. Nothing validates them; the engine uses the defaults.
struct LayoutSettings {
  // Text-box ordering strategy and weight of vertical distance: absent = sort by (y, x); >= 0 = columns
  // then weighted chain; negative or NaN = one chain over the page with weight 0.
  std::optional<float> ordering_weight = 0.5f;
  // Share of the smaller height two spans may miss and still share a line (0.5: half must overlap).
  float line_overlap_tolerance = 0.5f;
  // Largest vertical gap inside a text box, as a multiple of the median line height.
  float box_gap_factor = 0.5f;
  // Narrowest horizontal gap separating box columns, as a fraction of the boxes' total width.
  float column_gap_fraction = 0.05f;
};

// One text primitive as layout analysis sees it. Geometry in page fractions.
struct TextSpan {
  std::string text;                 // copy of the primitive's content, untrimmed
  std::size_t primitive_index = 0;  // index into the primitive list given to the analyser
  model::BoundingBox bbox;
  float font_size = 0.0f;  // the primitive's font size when > 0, else its box height
  bool bold = false;
  bool italic = false;
  bool small_capitals = false;  // set in a small-capitals font
};

// Spans that sit on one line.
struct TextLine {
  std::vector<TextSpan> spans;  // at least one; sorted by x (stable, total order)
  model::BoundingBox bbox;      // union of the spans' boxes, width and height never below 0
  float font_size = 0.0f;       // mean of the spans' font sizes

  // Builds the line from a non-empty list (caller's contract: "TextLine must have at least one span").
  static TextLine from_spans(std::vector<TextSpan> spans);
  // Span texts joined by one space.
  std::string text() const;
  // The spans' primitive indices in span order.
  std::vector<std::size_t> primitive_indices() const;
};

// Lines that form one block (paragraph, heading, list item, cell).
struct TextBox {
  std::vector<TextLine> lines;  // at least one; sorted by y (stable, total order)
  model::BoundingBox bbox;      // union of the lines' boxes
  float font_size = 0.0f;       // mean over all spans of all lines
  bool is_bold = false;         // more than half of all spans are bold

  // Builds the box from a non-empty list (caller's contract: "TextBox must have at least one line").
  static TextBox from_lines(std::vector<TextLine> lines);
  // Line texts joined by "\n".
  std::string text() const;
  // The lines' primitive indices concatenated in line order.
  std::vector<std::size_t> primitive_indices() const;
};

}  // namespace kivo::structure::layout
