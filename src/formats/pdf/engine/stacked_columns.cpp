// Columns of upright CJK glyphs read as vertical writing (stacked_columns.hpp). Plain C++; no
// MuPDF call is made here.
#include "formats/pdf/engine/stacked_columns.hpp"
#include "model/unicode_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace kivo::formats::pdf::engine {
namespace {

// The ideographic em box about an upright glyph's baseline, in ems (the /DW2 default of vertical
// writing, 880, places a glyph of the vertical variant in the same cell).
constexpr double kEmBoxDepth = 0.12;
// Across the column: the most two cell centres of one column stand apart, in ems.
constexpr double kMaxAcrossEm = 0.25;
// Down the column: the next cell starts at least this far below the top of the one before (cells
// of packed punctuation overlap), and at most kMaxGapEm below its end (one blank cell, as after
// the number of an item).
constexpr double kMinStepEm = 0.05;
constexpr double kMaxGapEm = 1.1;
// Sizes of one column differ by at most this share of the larger.
constexpr double kMinSizeShare = 0.8;
constexpr std::size_t kMinRun = 3;

bool is_upright(const TextChar& c) {
  return std::fabs(c.rotation) < 1.0F;
}

bool is_vertical(const TextChar& c) {
  return std::fabs(c.rotation + 90.0F) < 1.0F;
}

// The cell a character fills on a column (user space, y upward).
struct Cell {
  double left = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double top = 0.0;
  double size = 0.0;
};

std::optional<Cell> cell_of(const TextChar& c) {
  const double size = c.font_size;
  if (!(size > 0.0) || !std::isfinite(c.origin_x) || !std::isfinite(c.origin_y))
    return std::nullopt;
  if (is_upright(c) && model::is_cjk(c.unicode)) {
    const double advance = c.advance > 0.0F ? c.advance : size;
    const double bottom = c.origin_y - kEmBoxDepth * size;
    return Cell{c.origin_x, c.origin_x + advance, bottom, bottom + size, size};
  }
  if (is_vertical(c))
    return Cell{c.box.x, c.box.x + c.box.width, c.box.y, c.box.y + c.box.height, size};
  return std::nullopt;
}

// True when `next` stands in the cell below `prev` on prev's column.
bool continues_column(const Cell& prev, const Cell& next) {
  const double em = std::max(prev.size, next.size);
  if (std::min(prev.size, next.size) < kMinSizeShare * em)
    return false;
  const double across = 0.5 * ((next.left + next.right) - (prev.left + prev.right));
  return std::fabs(across) <= kMaxAcrossEm * em && next.top < prev.top - kMinStepEm * em &&
         prev.bottom - next.top <= kMaxGapEm * em;
}

void stand_in_column(TextChar& c, const Cell& cell) {
  c.rotation = -90.0F;
  c.vertical_writing = true;
  c.origin_x = 0.5 * (cell.left + cell.right);
  c.origin_y = cell.top;
  c.box = Box{cell.left, cell.bottom, cell.right - cell.left, cell.top - cell.bottom};
  c.advance = static_cast<float>(cell.size);
}

// Turns the upright characters of chars[first, last) when the run is long enough.
void turn_run(std::span<TextChar> chars, std::size_t first, std::size_t last) {
  if (last - first < kMinRun)
    return;
  for (std::size_t idx = first; idx < last; ++idx) {
    if (is_upright(chars[idx])) {
      if (const std::optional<Cell> cell = cell_of(chars[idx]))
        stand_in_column(chars[idx], *cell);
    }
  }
}

}  // namespace

void read_stacked_glyphs_as_columns(std::span<TextChar> chars) {
  // Most pages hold no character that can fill a cell: one quick look settles them.
  const auto may_fill_cell = [](const TextChar& c) {
    return (is_upright(c) && model::is_cjk(c.unicode)) || is_vertical(c);
  };
  if (std::none_of(chars.begin(), chars.end(), may_fill_cell))
    return;
  std::size_t first = 0;
  std::optional<Cell> prev;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    const std::optional<Cell> cell = cell_of(chars[idx]);
    if (!cell || !prev || !continues_column(*prev, *cell)) {
      turn_run(chars, first, idx);
      first = cell ? idx : idx + 1;
    }
    prev = cell;
  }
  turn_run(chars, first, chars.size());
}

}  // namespace kivo::formats::pdf::engine
