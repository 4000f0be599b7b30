#include "structure/visual_lines/tableish.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kivo::structure::visual_lines {
namespace {

// Length of the longest run of two or more neighbouring lines with equal span counts of at least 2;
// a lone line is no run (0).
std::size_t longest_equal_run(std::span<const VisualLine> lines) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    const std::size_t count = lines[idx].spans.size();
    if (count < 2) {
      run = 0;
    } else if (run > 0 && lines[idx - 1].spans.size() == count) {
      ++run;
    } else {
      run = 1;
    }
    if (run >= 2)
      longest = std::max(longest, run);
  }
  return longest;
}

bool aligned_with(const VisualLine& line, const VisualLine& reference, float tolerance) {
  for (std::size_t span_idx = 0; span_idx < reference.spans.size(); ++span_idx) {
    const float offset = std::fabs(line.spans[span_idx].bbox.x - reference.spans[span_idx].bbox.x);
    if (!(offset <= tolerance))
      return false;
  }
  return true;
}

}  // namespace

bool looks_like_table(std::span<const VisualLine> lines, std::size_t min_lines, float tolerance) {
  if (lines.size() < min_lines)
    return false;
  if (longest_equal_run(lines) < min_lines)
    return false;
  std::size_t dominant = 0;
  for (const VisualLine& line : lines) {
    if (line.spans.size() >= 2)
      dominant = std::max(dominant, line.spans.size());
  }
  std::vector<const VisualLine*> selected;
  for (const VisualLine& line : lines) {
    if (dominant >= 2 && line.spans.size() == dominant)
      selected.push_back(&line);
  }
  // A single selected line (possible only with min_lines below 2) gives no evidence of alignment.
  if (selected.size() < min_lines || selected.size() < 2)
    return false;
  std::size_t aligned = 0;
  for (std::size_t idx = 1; idx < selected.size(); ++idx) {
    if (aligned_with(*selected[idx], *selected.front(), tolerance))
      ++aligned;
  }
  return static_cast<float>(aligned) / static_cast<float>(selected.size() - 1) >= 0.6f;
}

}  // namespace kivo::structure::visual_lines
