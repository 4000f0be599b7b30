/*
 * Turns stroked drawings into segments: each line with a positive stroke width gives one, each
 * such rectangle its four edges.
 */
#include "output/rules/pdf_segments.hpp"

namespace kivo::output::rules::pdf_segments {
namespace {

bool rules_a_line(const Drawing& d) {
  return d.stroked && d.line_width > 0.0f;
}  // NaN width fails

}  // namespace

std::vector<RuleSegment> extract_pdf_segments(std::span<const Drawing> lines,
                                              std::span<const Drawing> rects) {
  std::vector<RuleSegment> out;
  // Upper bound of the output: one segment per line, four per rectangle.
  out.reserve(lines.size() + 4 * rects.size());
  for (const Drawing& d : lines) {
    if (rules_a_line(d))
      out.push_back({d.x, d.y, d.x + d.width, d.y + d.height});
  }
  for (const Drawing& d : rects) {
    if (!rules_a_line(d))
      continue;
    const float right = d.x + d.width;
    const float top = d.y + d.height;
    // For the box (0, 0, 10, 5) the four edges are (0,0)-(10,0), (0,5)-(10,5), (0,0)-(0,5) and
    // (10,0)-(10,5).
    out.push_back({d.x, d.y, right, d.y});
    out.push_back({d.x, top, right, top});
    out.push_back({d.x, d.y, d.x, top});
    out.push_back({right, d.y, right, top});
  }
  return out;
}

}  // namespace kivo::output::rules::pdf_segments
