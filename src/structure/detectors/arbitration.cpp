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

  // Each slot holds the winning proposal and, for a table cell, the header hint its detector
  // proposed right after it for the same primitive (a header row below the first keeps its row
  // and spans that way). The pair wins or loses together.
  struct Slot {
    std::optional<model::SemanticHint> hint;
    std::optional<model::SemanticHint> header;
    std::size_t detector_idx = 0;
  };
  std::vector<Slot> slots(primitives.size());
  const std::span<const model::Primitive> view(primitives.data(), primitives.size());
  for (std::size_t detector_idx = 0; detector_idx < detectors.size(); ++detector_idx) {
    const std::unique_ptr<StructureDetector>& detector = detectors[detector_idx];
    if (!detector)
      continue;
    for (DetectedHint& proposal : detector->detect(view, context)) {
      const std::size_t idx = proposal.primitive_index;
      if (idx >= primitives.size() || blocked[idx])
        continue;
      Slot& slot = slots[idx];
      if (slot.hint && slot.detector_idx == detector_idx && !slot.header &&
          proposal.hint.kind.is<model::HintKind::TableHeader>() &&
          slot.hint->kind.is<model::HintKind::TableCell>() &&
          proposal.hint.confidence == slot.hint->confidence) {
        slot.header = std::move(proposal.hint);
        continue;
      }
      if (!slot.hint || proposal.hint.confidence > slot.hint->confidence)
        slot = Slot{std::move(proposal.hint), std::nullopt, detector_idx};
    }
  }
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    if (slots[idx].hint)
      primitives[idx].hints.push_back(std::move(*slots[idx].hint));
    if (slots[idx].header)
      primitives[idx].hints.push_back(std::move(*slots[idx].header));
  }
}

}  // namespace kivo::structure::detectors
