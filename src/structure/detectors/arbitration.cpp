#include "structure/detectors/arbitration.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "model/number_text.hpp"

namespace kivo::structure::detectors {
namespace {

using TableKey = TableOf::value_type;

bool is_cell_hint(const model::HintKind& kind) {
  return kind.is<model::HintKind::TableCell>() || kind.is<model::HintKind::TableHeader>() ||
         kind.is<model::HintKind::TableCellContinuation>();
}

// The order that reads each table whole where the first text of the tables it interleaves with
// stands, those tables left to right (a table whose head takes two lines starts above its
// neighbours but stands right of them), when the texts of two tables interleave; empty otherwise.
std::vector<std::size_t> whole_tables_order(std::span<const TableOf> tables,
                                            std::span<const model::Primitive> primitives) {
  struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
    float left = std::numeric_limits<float>::infinity();
  };
  std::map<TableKey, Span> spans;
  for (std::size_t idx = 0; idx < tables.size(); ++idx) {
    if (!tables[idx])
      continue;
    const auto [found, fresh] = spans.emplace(*tables[idx], Span{idx, idx});
    if (!fresh)
      found->second.last = idx;
    found->second.left = std::fmin(found->second.left, primitives[idx].bbox.x);
  }
  if (spans.size() < 2)
    return {};
  // Tables by first position; runs of tables whose ranges overlap are read together.
  std::vector<std::pair<TableKey, Span>> ranked(spans.begin(), spans.end());
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  std::map<std::size_t, std::vector<TableKey>> clusters;  // by first position
  std::size_t cluster_first = 0;
  std::size_t reach = 0;
  bool interleaved = false;
  for (std::size_t idx = 0; idx < ranked.size(); ++idx) {
    const Span& span = ranked[idx].second;
    if (idx == 0 || span.first >= reach) {
      cluster_first = span.first;
    } else {
      interleaved = true;
    }
    reach = idx == 0 ? span.last : std::max(reach, span.last);
    clusters[cluster_first].push_back(ranked[idx].first);
  }
  if (!interleaved)
    return {};
  for (auto& [first, keys] : clusters) {
    std::stable_sort(keys.begin(), keys.end(), [&](const TableKey& a, const TableKey& b) {
      return model::float_total_less(spans.at(a).left, spans.at(b).left);
    });
  }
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
    } else if (const auto cluster = clusters.find(idx); cluster != clusters.end()) {
      for (const TableKey& key : cluster->second) {
        const std::vector<std::size_t>& table = members.at(key);
        order.insert(order.end(), table.begin(), table.end());
      }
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
  // Per primitive a heading proposal at the top level (the largest heading size the document
  // uses: a title, never a table's cell): a table proposal that wins is written with it behind,
  // so that when the page's lines show no table and the table proposal is dropped, the title
  // (its words spaced like cells) is still a heading. A table that stays governs by its rank.
  std::vector<std::optional<model::SemanticHint>> besides(primitives.size());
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
      std::optional<model::SemanticHint>& beside = besides[idx];
      const auto* heading = proposal.hint.kind.get_if<model::HintKind::Heading>();
      if (heading != nullptr && heading->level == 1 &&
          (!beside || proposal.hint.confidence > beside->confidence))
        beside = proposal.hint;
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
    if (tables[idx] && besides[idx])
      primitives[idx].hints.push_back(std::move(*besides[idx]));
  }
  return tables;
}

std::vector<std::size_t> read_tables_whole(std::vector<model::Primitive>& primitives,
                                           std::span<const TableOf> tables) {
  if (tables.size() != primitives.size())
    return {};
  std::vector<std::size_t> order = whole_tables_order(tables, primitives);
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
