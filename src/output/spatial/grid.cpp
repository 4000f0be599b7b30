/*
 * Turns a page's placed words and rulings into plain-text lines. grid_layout builds a character
 * grid with the rulings already drawn and gives each merged word a row and a column; each word's
 * text is then written into its cell row, and its links are gathered for that row. Each row that
 * is not blank after trimming its end becomes one line, followed by its distinct URLs.
 */
#include "output/spatial/grid.hpp"

#include <algorithm>

#include "output/spatial/grid_layout.hpp"
#include "output/spatial/layout_math.hpp"

namespace kivo::output::spatial::grid {
namespace {

namespace lm = layout_math;

// The row's text with its URL suffixes: each distinct URL once, in writing order.
std::string line_of(std::u32string_view trimmed, const std::vector<const std::string*>& urls) {
  std::string line = lm::to_utf8(trimmed);
  std::vector<const std::string*> seen;
  // URLs are compared by content rather than by address, so a URL carried by two words is appended
  // once: a, b, a gives "text  <a>  <b>".
  for (const std::string* url : urls) {
    if (std::any_of(seen.begin(), seen.end(), [url](const std::string* s) { return *s == *url; }))
      continue;
    seen.push_back(url);
    line.append("  <").append(*url).append(">");
  }
  return line;
}

}  // namespace

std::vector<std::string> render_page(std::span<const placement::PlacedText> placed,
                                     std::span<const rules::RuleSegment> segments,
                                     const SpatialOptions& options, float aspect) {
  // Copies the words and hands them to the owning overload.
  return render_owned_page(std::vector<placement::PlacedText>(placed.begin(), placed.end()),
                           segments, options, aspect);
}

std::vector<std::string> render_owned_page(std::vector<placement::PlacedText> placed,
                                           std::span<const rules::RuleSegment> segments,
                                           const SpatialOptions& options, float aspect) {
  grid_layout::LaidOutWords<layout_words::Plain> laid =
      grid_layout::lay_out_words<layout_words::Plain>(std::move(placed), segments, options.cols,
                                                      aspect);
  const std::vector<placement::PlacedText>& merged = laid.words;
  grid_layout::CharGrid& grid = laid.grid;
  std::vector<std::string> lines;
  std::vector<std::vector<const std::string*>> row_links(grid.rows);
  // Words are written in order, and each overwrites what lies under it, so a later word covers any
  // overlap with an earlier word or a ruling.
  for (std::size_t idx = 0; idx < merged.size(); ++idx) {
    grid_layout::write_text(grid.cells[grid.word_rows[idx]], grid.word_cols[idx],
                            lm::grid_text(merged[idx].text));
    if (merged[idx].link)
      row_links[grid.word_rows[idx]].push_back(&*merged[idx].link);
    for (const std::string& url : merged[idx].more_links)
      row_links[grid.word_rows[idx]].push_back(&url);
  }
  for (std::size_t row = 0; row < grid.rows; ++row) {
    const std::u32string_view trimmed = lm::trim_end(grid.cells[row]);
    // Blank rows are dropped, so the number of lines can be below grid.rows.
    if (!trimmed.empty())
      lines.push_back(line_of(trimmed, row_links[row]));
  }
  return lines;
}

}  // namespace kivo::output::spatial::grid
