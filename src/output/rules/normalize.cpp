/*
 * Maps segments into the unit frame by shifting each point by the minimum, dividing by the span
 * and flipping y so it runs downward.
 */
#include "output/rules/normalize.hpp"

#include <cmath>

namespace kivo::output::rules::normalize {

std::vector<RuleSegment> normalize_segments(std::span<const RuleSegment> segments, float min_x,
                                            float min_y, float x_span, float y_span) {
  std::vector<RuleSegment> out;
  const auto positive_finite = [](float v) { return std::isfinite(v) && v > 0.0f; };
  // Zero, negative, infinite or NaN spans return an empty list before any division by them.
  if (!positive_finite(x_span) || !positive_finite(y_span))
    return out;
  out.reserve(segments.size());
  for (const RuleSegment& s : segments) {
    // With min_y 20 and y_span 100: y 20 gives 1 - 0 = 1, y 120 gives 1 - 1 = 0.
    const RuleSegment n{(s.x1 - min_x) / x_span, 1.0f - (s.y1 - min_y) / y_span,
                        (s.x2 - min_x) / x_span, 1.0f - (s.y2 - min_y) / y_span};
    if (std::isfinite(n.x1) && std::isfinite(n.y1) && std::isfinite(n.x2) && std::isfinite(n.y2))
      out.push_back(n);
  }
  return out;
}

}  // namespace kivo::output::rules::normalize
