#pragma once
// Lines of text inside a frame of rules gathered into the table's rows: a row label set on two
// lines around its figures, a wrapped description under its record and the rest of a wrapped
// label each join the row they belong to.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::detectors::table::lattice::framed {

// A text of the page (page fractions) with the index of its primitive.
struct Placed {
  std::size_t primitive_index = 0;
  float x0 = 0.0f;
  float x1 = 0.0f;
  float y0 = 0.0f;
  float y1 = 0.0f;
  float size = 0.0f;

  float cx() const { return (x0 + x1) / 2.0f; }
  float cy() const { return (y0 + y1) / 2.0f; }
};

struct TextLine {
  std::vector<Placed> texts;
  float y0 = 0.0f;
  float y1 = 0.0f;
  float cy = 0.0f;
  float last_cy = 0.0f;  // the centre of its last line, when lines are gathered into a row
};

// Margin of a synthesised grid around its texts.
inline constexpr float kMargin = 0.001f;

// The column index of each of a line's texts (by centre) among the separators `xs`, ascending
// and distinct.
std::vector<std::size_t> columns_of(const TextLine& line, std::span<const float> xs);

// Joins `line` into `row`: its texts, its extent and its centre as the row's last.
void join_line(TextLine& row, const TextLine& line);

// Body lines with a row label set on two lines and the row's figures on one line centred between
// them joined into one line.
std::vector<TextLine> centred_labels_joined(std::span<const TextLine> body,
                                            std::span<const float> xs,
                                            std::span<const model::Primitive> primitives,
                                            float height);

// The body lines gathered into rows (`height` is the page's median text height).
std::vector<TextLine> rows_of(std::span<const TextLine> body, std::span<const float> xs,
                              std::span<const model::Primitive> primitives, float height);

}  // namespace kivo::structure::detectors::table::lattice::framed
