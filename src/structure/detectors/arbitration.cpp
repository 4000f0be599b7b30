#include "structure/detectors/arbitration.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace kivo::structure::detectors {

void apply_detectors(std::span<model::Primitive> primitives,
                     std::span<const std::unique_ptr<StructureDetector>> detectors,
                     const DetectionContext& context) {
  if (detectors.empty())
    return;
  // Format-derived hints always win: their primitives take no heuristic proposal. Decided once, before
  // any detector runs (detectors change nothing, and the slots are written only at the end).
  std::vector<bool> blocked(primitives.size());
  for (std::size_t idx = 0; idx < primitives.size(); ++idx)
    blocked[idx] = primitives[idx].has_format_hints();

  std::vector<std::optional<model::SemanticHint>> slots(primitives.size());
  const std::span<const model::Primitive> view(primitives.data(), primitives.size());
  for (const std::unique_ptr<StructureDetector>& detector : detectors) {
    if (!detector)
      continue;
    for (DetectedHint& proposal : detector->detect(view, context)) {
      const std::size_t idx = proposal.primitive_index;
      if (idx >= primitives.size() || blocked[idx])
        continue;
      std::optional<model::SemanticHint>& slot = slots[idx];
      if (!slot || proposal.hint.confidence > slot->confidence)
        slot = std::move(proposal.hint);
    }
  }
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    if (slots[idx])
      primitives[idx].hints.push_back(std::move(*slots[idx]));
  }
}

}  // namespace kivo::structure::detectors
