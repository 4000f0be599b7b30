#include "structure/detectors/table/lattice/virtual_edges.hpp"

#include <algorithm>
#include <cmath>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/stream.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

// Rules this wide or wider are page decoration (header and footer bars), not row separators.
constexpr float kMaxRowRuleLength = 0.6f;

}  // namespace

std::vector<DetectedHint> detect_with_virtual_edges(const TableSettings& settings,
                                                    std::span<const edges::Edge> horizontal,
                                                    std::span<const model::Primitive> primitives,
                                                    WorkBudget* budget) {
  std::vector<edges::Edge> rules;
  for (const edges::Edge& edge : horizontal) {
    if (!(std::fabs(edge.end - edge.start) >= kMaxRowRuleLength))
      rules.push_back(edge);
  }
  if (rules.empty() || rules.size() <= settings.min_rows)
    return {};

  std::vector<float> positions;
  for (const edges::Edge& rule : rules)
    positions.push_back(rule.position);
  std::sort(positions.begin(), positions.end(), model::FloatTotalLess{});
  std::vector<float> kept;
  for (const float position : positions) {
    if (kept.empty() || std::fabs(position - kept.back()) >= settings.intersection_tolerance)
      kept.push_back(position);
  }
  const float top = kept.front();
  const float bottom = kept.back();

  std::vector<stream::TextAnchor> band;
  float right = 0.0f;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const model::Primitive& primitive = primitives[idx];
    const auto* text = primitive.text();
    if (text == nullptr || primitive.has_format_hints() || model::is_blank(text->content))
      continue;
    const float centre = primitive.bbox.y + primitive.bbox.height * 0.5f;
    if (!(top <= centre && centre <= bottom))
      continue;
    band.push_back({primitive.bbox.x, primitive.bbox.y, primitive.bbox.width});
    right = std::max(right, primitive.bbox.x + primitive.bbox.width);
  }
  if (band.size() < settings.min_rows * settings.min_columns)
    return {};
  const std::vector<float> columns = stream::cluster_x_positions(band, settings.x_tolerance);
  if (columns.size() < settings.min_columns)
    return {};

  const float half = settings.x_tolerance / 2.0f;
  for (const float column : columns)
    rules.push_back({column - half, top, bottom, edges::EdgeOrientation::Vertical});
  rules.push_back({right + half, top, bottom, edges::EdgeOrientation::Vertical});
  return edges_to_hints(settings, rules, primitives, settings.lattice_confidence, true, budget);
}

}  // namespace kivo::structure::detectors::table::lattice
