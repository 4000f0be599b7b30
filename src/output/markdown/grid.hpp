#pragma once
// The Markdown character grid: the plain-text grid with bold, italic and link markup written into the text's columns.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/markdown/words.hpp"
#include "output/rules/rule.hpp"
#include "output/spatial/options.hpp"

namespace kivo::output::markdown::grid {

// A stretch of columns of one grid row with one formatting state.
struct FormattedRun {
  std::optional<std::string> link;  // the URL
  std::size_t start = 0;            // first column
  std::size_t end = 0;              // column after the last one
  bool bold = false;
  bool italic = false;
};

// The page's lines, top to bottom: the layout of output::spatial::grid::render_page, with every bold, italic or
// linked word wrapped in "**", "*" and "[...](url)". Markers take the place of blank cells where they can, so text
// keeps its columns; runs of one style separated by at most four blanks share one pair of markers, and a marker never touches a neighbouring word. No URL suffixes.
std::vector<std::string> render_page(std::span<const placement::PlacedWord> placed,
                                     std::span<const rules::RuleSegment> segments,
                                     const spatial::SpatialOptions& options, float aspect);

// The same, taking the placed words over instead of copying them.
std::vector<std::string> render_owned_page(std::vector<placement::PlacedWord> placed,
                                           std::span<const rules::RuleSegment> segments,
                                           const spatial::SpatialOptions& options, float aspect);

// One row's line from its cells and its runs (in writing order): nothing when the row is blank.
std::optional<std::string> render_row(std::u32string_view cells, std::vector<FormattedRun> runs);

}  // namespace kivo::output::markdown::grid
