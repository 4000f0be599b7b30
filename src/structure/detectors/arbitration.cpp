#include "structure/detectors/arbitration.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kivo::structure::detectors {
namespace {

using TableKey = TableOf::value_type;

bool is_cell_hint(const model::HintKind& kind) {
  return kind.is<model::HintKind::TableCell>() || kind.is<model::HintKind::TableHeader>() ||
         kind.is<model::HintKind::TableCellContinuation>();
}

// The order that reads each table whole where its first text stands, when the texts of two tables
// interleave; empty otherwise.
std::vector<std::size_t> whole_tables_order(std::span<const TableOf> tables) {
  std::map<TableKey, std::pair<std::size_t, std::size_t>> spans;  // first and last position
  for (std::size_t idx = 0; idx < tables.size(); ++idx) {
    if (!tables[idx])
      continue;
    const auto [found, fresh] = spans.emplace(*tables[idx], std::make_pair(idx, idx));
    if (!fresh)
      found->second.second = idx;
  }
  if (spans.size() < 2)
    return {};
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const auto& [key, range] : spans)
    ranges.push_back(range);
  std::sort(ranges.begin(), ranges.end());
  bool interleaved = false;
  for (std::size_t idx = 1; idx < ranges.size(); ++idx)
    interleaved = interleaved || ranges[idx].first < ranges[idx - 1].second;
  if (!interleaved)
    return {};
  std::map<TableKey, std::vector<std::size_t>> members;
  for (std::size_t idx = 0; idx < tables.size(); ++idx) {
    if (tables[idx])
      members[*tables[idx]].push_back(idx);
  }
  std::vector<std::size_t> order;
  order.reserve(tables.size());
  for (std::size_t idx = 0; idx < tables.size(); ++idx) {
    if (!tables[idx]) {
      order.push_back(idx);
    } else if (spans.at(*tables[idx]).first == idx) {
      const std::vector<std::size_t>& table = members.at(*tables[idx]);
      order.insert(order.end(), table.begin(), table.end());
    }
  }
  return order;
}

}  // namespace

std::vector<TableOf> apply_detectors(std::span<model::Primitive> primitives,
                                     std::span<const std::unique_ptr<StructureDetector>> detectors,
                                     const DetectionContext& context) {
  if (detectors.empty())
    return {};
  // Format-derived hints always win: their primitives take no heuristic proposal. Decided once, before
  // any detector runs (detectors change nothing, and the slots are written only at the end). Words
  // the format marks only inline (a link in an item's sentence) still take a list item's proposal:
  // the mark proposes no block of its own, and the item is theirs.
  std::vector<bool> blocked(primitives.size());
  std::vector<bool> inline_only(primitives.size());
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const std::vector<model::SemanticHint>& hints = primitives[idx].hints;
    blocked[idx] = primitives[idx].has_format_hints();
    inline_only[idx] = std::all_of(hints.begin(), hints.end(), [](const model::SemanticHint& hint) {
      return model::is_inline_mark(hint.kind);
    });
  }

  // Each slot holds the winning proposal and, for a table cell, the header hint its detector
  // proposed right after it for the same primitive (a header row below the first keeps its row
  // and spans that way). The pair wins or loses together.
  struct Slot {
    std::optional<model::SemanticHint> hint;
    std::optional<model::SemanticHint> header;
    std::size_t detector_idx = 0;
    std::uint32_t table = 0;
  };
  std::vector<Slot> slots(primitives.size());
  const std::span<const model::Primitive> view(primitives.data(), primitives.size());
  for (std::size_t detector_idx = 0; detector_idx < detectors.size(); ++detector_idx) {
    const std::unique_ptr<StructureDetector>& detector = detectors[detector_idx];
    if (!detector)
      continue;
    for (DetectedHint& proposal : detector->detect(view, context)) {
      const std::size_t idx = proposal.primitive_index;
      if (idx >= primitives.size() ||
          (blocked[idx] &&
           !(inline_only[idx] && proposal.hint.kind.is<model::HintKind::ListItem>())))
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
        slot = Slot{std::move(proposal.hint), std::nullopt, detector_idx, proposal.table};
    }
  }
  std::vector<TableOf> tables(primitives.size());
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    if (slots[idx].hint && is_cell_hint(slots[idx].hint->kind))
      tables[idx] = TableKey{slots[idx].detector_idx, slots[idx].table};
    if (slots[idx].hint)
      primitives[idx].hints.push_back(std::move(*slots[idx].hint));
    if (slots[idx].header)
      primitives[idx].hints.push_back(std::move(*slots[idx].header));
  }
  return tables;
}

std::vector<std::size_t> read_tables_whole(std::vector<model::Primitive>& primitives,
                                           std::span<const TableOf> tables) {
  if (tables.size() != primitives.size())
    return {};
  std::vector<std::size_t> order = whole_tables_order(tables);
  if (order.empty())
    return order;
  std::vector<model::Primitive> reordered;
  reordered.reserve(primitives.size());
  for (std::size_t position : order)
    reordered.push_back(std::move(primitives[position]));
  primitives = std::move(reordered);
  return order;
}

}  // namespace kivo::structure::detectors
