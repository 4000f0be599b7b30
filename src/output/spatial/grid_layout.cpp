/*
 * Places words and rulings on a character grid. column_count fixes the width, either the requested
 * count capped at kMaxColumns or a count taken from how densely the words pack their characters,
 * and row_count derives the height from that width, the lowest content and the aspect. lay_out
 * rounds snapped word positions to rows, draws the rulings after snapping them to the grid and
 * adjusting them to the text rows, and lets col_resolve pick each word's column from its wanted
 * column and width. lay_out_words merges adjacent words across fonts first, but counts columns
 * from the unmerged words.
 */
#include "output/spatial/grid_layout.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "output/col_resolve.hpp"
#include "output/row_cluster.hpp"
#include "output/rules/adjust.hpp"
#include "output/rules/snap.hpp"
#include "output/spatial/layout_math.hpp"

namespace kivo::output::spatial::grid_layout {
namespace {

namespace lm = layout_math;

// Chosen when no word has at least two characters and a usable width.
constexpr std::size_t kAutoColumnsNone = 100;  // no word tells the text's density
constexpr float kAutoColumnsMin = 60.0f;
constexpr float kAutoColumnsMax = 250.0f;
constexpr std::size_t kMinRows = 10;
constexpr std::size_t kMaxRows = 500;
constexpr float kMinContentBottom = 0.1f;  // content height floor, unit frame
constexpr float kMinAspect = 0.001f;

template <class Records>
std::vector<WordShape> shapes_of(const Records& records) {
  std::vector<WordShape> out;
  out.reserve(records.size());
  for (const auto& r : records)
    out.push_back({r.x, r.y, r.width, lm::count_scalars(r.text)});
  return out;
}

// Rows for content reaching down to the largest word or segment y; a cell is taken as twice as high as it is wide.
std::size_t row_count(std::span<const WordShape> words,
                      std::span<const rules::RuleSegment> segments, std::size_t cols,
                      float aspect) {
  float m_words = 0.0f;
  for (const WordShape& w : words)
    m_words = std::fmax(m_words, w.y);
  float m_segs = 0.0f;
  for (const rules::RuleSegment& s : segments)
    m_segs = std::fmax(m_segs, std::fmax(s.y1, s.y2));
  // The floor keeps a page whose content all sits near the top from being sized on almost nothing.
  const float m = std::fmax(std::fmax(m_words, m_segs), kMinContentBottom);
  const float a = std::fmax(aspect, kMinAspect);
  // With aspect 1.4, lowest content at 0.9 and 100 columns: 1.4 × 0.95 × 100 × 0.5 = 66.5 rows
  // before rounding, then held to 10..500.
  const float rows = (a * ((m + 0.05f) * static_cast<float>(cols))) * 0.5f;
  return std::clamp(lm::round_index(rows), kMinRows, kMaxRows);
}

void draw_rules(const std::vector<rules::GridRule>& drawn, CharGrid& grid) {
  for (const rules::GridRule& rule : drawn) {
    if (const auto* v = std::get_if<rules::GridRule::Vertical>(&rule.rule)) {
      // The end row is held to the grid; a row shorter than the ruling's column is widened with
      // blanks first.
      const std::size_t last = std::min(v->row_end, grid.rows - 1);
      for (std::size_t r = v->row_start; r <= last; ++r) {
        std::u32string& row = grid.cells[r];
        if (row.size() < v->col + 1)
          row.resize(v->col + 1, U' ');
        row[v->col] = U'|';
      }
    } else {
      const auto& h = std::get<rules::GridRule::Horizontal>(rule.rule);
      // A horizontal ruling off the grid or with a reversed column range is skipped.
      if (h.row >= grid.rows || h.col_start > h.col_end)
        continue;
      std::u32string& row = grid.cells[h.row];
      if (row.size() < h.col_end + 1)
        row.resize(h.col_end + 1, U' ');
      std::fill(row.begin() + static_cast<std::ptrdiff_t>(h.col_start),
                row.begin() + static_cast<std::ptrdiff_t>(h.col_end) + 1, U'-');
    }
  }
}

}  // namespace

std::size_t column_count(std::size_t requested, std::span<const WordShape> words) {
  if (requested != 0)
    return std::min(requested, kMaxColumns);
  std::vector<float> ratios;
  ratios.reserve(words.size());
  // Characters per unit of width: 5 characters over 0.05 gives 100 columns across the page.
  for (const WordShape& w : words) {
    if (w.chars >= 2 && w.width > 0.01f)
      ratios.push_back(static_cast<float>(w.chars) / w.width);
  }
  if (ratios.empty())
    return kAutoColumnsNone;
  std::sort(ratios.begin(), ratios.end(),
            [](float a, float b) { return lm::total_order_key(a) < lm::total_order_key(b); });
  const std::size_t n = ratios.size();
  // Near the 90th percentile of the sorted ratios, so the densest words get room: with 5 ratios
  // the index is ceil(4.5) = 5, held to 4, the largest.
  const std::size_t at =
      std::min(static_cast<std::size_t>(std::ceil(static_cast<float>(n) * 0.9f)), n - 1);
  return static_cast<std::size_t>(
      std::clamp(std::round(ratios[at]), kAutoColumnsMin, kAutoColumnsMax));
}

CharGrid lay_out(std::span<const WordShape> words, std::span<const rules::RuleSegment> segments,
                 std::size_t cols, float aspect) {
  CharGrid grid;
  grid.cols = cols;
  grid.rows = row_count(words, segments, cols, aspect);
  grid.cells.assign(grid.rows, std::u32string(cols, U' '));

  // Unit-frame y spans rows 0 to rows - 1.
  const float row_scale = std::fmax(static_cast<float>(grid.rows - 1), 1.0f);
  std::vector<float> positions;
  positions.reserve(words.size());
  for (const WordShape& w : words)
    positions.push_back(w.y * row_scale);
  const std::vector<float> snapped = row_cluster::snap_same_row(positions);

  rules::adjust::TextRowMap text_rows;
  grid.word_rows.reserve(words.size());
  for (float s : snapped) {
    const std::size_t row = std::min(lm::round_index(s), grid.rows - 1);
    grid.word_rows.push_back(row);
    // For each row, the largest snapped position among its words is kept for adjust_rules.
    auto [it, added] = text_rows.try_emplace(row, s);
    if (!added && s > it->second)
      it->second = s;
  }
  draw_rules(rules::adjust::adjust_rules(rules::snap::snap_to_grid(segments, cols, grid.rows),
                                         text_rows, grid.rows),
             grid);

  const std::size_t last_col = cols > 0 ? cols - 1 : 0;
  const float col_scale = std::fmax(static_cast<float>(last_col), 1.0f);
  std::vector<std::size_t> desired;
  std::vector<std::size_t> widths;
  desired.reserve(words.size());
  widths.reserve(words.size());
  for (const WordShape& w : words) {
    // The wanted column scales x over 0..cols - 1 and never passes the last column.
    desired.push_back(std::min(lm::round_index(w.x * col_scale), last_col));
    widths.push_back(w.chars);
  }
  grid.word_cols = col_resolve::resolve_cols(grid.word_rows, desired, widths);
  return grid;
}

template <class Style>
LaidOutWords<Style> lay_out_words(std::vector<layout_words::PlacedWord<Style>> placed,
                                  std::span<const rules::RuleSegment> segments,
                                  std::size_t requested_cols, float aspect) {
  LaidOutWords<Style> out;
  // With no words the grid stays empty with zero rows, so rulings alone produce nothing.
  if (placed.empty())
    return out;
  // The count comes from the words before merging.
  const std::size_t cols = column_count(requested_cols, shapes_of(placed));
  out.words =
      layout_words::merge_cross_font_adjacent_placed<Style>(std::move(placed), segments, aspect);
  out.grid = lay_out(shapes_of(out.words), segments, cols, aspect);
  return out;
}

// The template is defined here, so both styles it is used with are instantiated explicitly.
template LaidOutWords<layout_words::Plain> lay_out_words<layout_words::Plain>(
    std::vector<layout_words::PlacedWord<layout_words::Plain>>, std::span<const rules::RuleSegment>,
    std::size_t, float);
template LaidOutWords<layout_words::Styled> lay_out_words<layout_words::Styled>(
    std::vector<layout_words::PlacedWord<layout_words::Styled>>,
    std::span<const rules::RuleSegment>, std::size_t, float);

void write_text(std::u32string& row, std::size_t col, std::u32string_view text) {
  // The row grows with blanks when the text runs past its end; existing cells, rulings included,
  // are overwritten.
  if (row.size() < col + text.size())
    row.resize(col + text.size(), U' ');
  std::copy(text.begin(), text.end(), row.begin() + static_cast<std::ptrdiff_t>(col));
}

}  // namespace kivo::output::spatial::grid_layout
