#pragma once
// The plain-text character grid: a page's placed words and rulings into lines of layout-preserving text.

#include <span>
#include <string>
#include <vector>

#include "output/rules/rule.hpp"
#include "output/spatial/options.hpp"
#include "output/spatial/words.hpp"

namespace kivo::output::spatial::grid {

// The page's lines, top to bottom. Words keep their approximate columns, rulings are drawn with "|" and "-", rows
// holding only blanks vanish, and a row with linked words ends with "  <url>" once per distinct URL. segments are
// in the unit frame; aspect is the content's height / width. No words gives no lines, even with rulings.
std::vector<std::string> render_page(std::span<const placement::PlacedText> placed,
                                     std::span<const rules::RuleSegment> segments,
                                     const SpatialOptions& options, float aspect);

// The same, taking the placed words over instead of copying them.
std::vector<std::string> render_owned_page(std::vector<placement::PlacedText> placed,
                                           std::span<const rules::RuleSegment> segments,
                                           const SpatialOptions& options, float aspect);

}  // namespace kivo::output::spatial::grid
