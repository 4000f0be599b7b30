#pragma once
// The character-grid layout shared by the plain-text and Markdown grids: grid size, row snapping, rulings and word
// columns. Internal to the layout renderers; callers use output::spatial::grid or output::markdown::grid.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "output/rules/rule.hpp"
#include "output/spatial/layout_words.hpp"

namespace kivo::output::spatial::grid_layout {

// Upper bound on an explicit column count from the options: keeps a caller's huge value from allocating an unbounded
// grid (the library's own callers pass 0, the automatic width of 60..250 columns).
constexpr std::size_t kMaxColumns = 2000;

// What the layout reads of a word: unit-frame x, y and width, and its text as scalar values.
struct WordShape {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  std::size_t chars = 0;
};

// The grid's column count: requested (capped at kMaxColumns) when not 0, else from the words' densities: the
// 90th-percentile ratio of characters to width over words of at least two characters wider than 0.01, rounded and
// clamped to 60..250; 100 when no word qualifies.
std::size_t column_count(std::size_t requested, std::span<const WordShape> words);

// A laid-out page: rows of cells with the rulings drawn, and each word's row and start column.
struct CharGrid {
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::vector<std::u32string>
      cells;  // rows rows; a row grows past cols when something is written beyond its end
  std::vector<std::size_t> word_rows;
  std::vector<std::size_t> word_cols;
};

// Lays out merged words and unit-frame segments on a grid cols wide; aspect is content height / content width.
CharGrid lay_out(std::span<const WordShape> words, std::span<const rules::RuleSegment> segments,
                 std::size_t cols, float aspect);

// A page's placed words after merge_cross_font_adjacent_placed, and the grid they are laid out on:
// words[i] stands at row grid.word_rows[i] from column grid.word_cols[i].
template <class Style>
struct LaidOutWords {
  std::vector<layout_words::PlacedWord<Style>> words;
  CharGrid grid;
};

// Merges the placed words on a grid of column_count(requested_cols, ...) columns and lays them out
// with the unit-frame segments; no words give no grid rows, even with rulings.
template <class Style>
LaidOutWords<Style> lay_out_words(std::vector<layout_words::PlacedWord<Style>> placed,
                                  std::span<const rules::RuleSegment> segments,
                                  std::size_t requested_cols, float aspect);

// Writes text into row from column col on, growing the row with spaces as needed.
void write_text(std::u32string& row, std::size_t col, std::u32string_view text);

}  // namespace kivo::output::spatial::grid_layout
