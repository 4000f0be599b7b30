#include "structure/detectors/table/underlined.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "model/number_text.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/wrapped.hpp"
#include "structure/layout/sentence_line.hpp"

namespace kivo::structure::detectors::table::underlined {
namespace {

// How far (in text heights) a label's bottom may stand above its rule, or reach below it.
constexpr float kAboveRule = 0.6f;
constexpr float kBelowRule = 0.3f;
// How far (in text heights) a column's texts may reach past the rule's ends.
constexpr float kRuleSlack = 0.5f;
constexpr std::size_t kMinCovered = 2;
// Columns whose heads, each underlined over its own column, mark a table.
constexpr std::size_t kMinUnderlinedHeads = 2;
// Each covered column heads its own figures: a text of it stands within this many text heights
// under the rule, and under that at least this many rows of which this share hold a digit.
constexpr float kSubHeadReach = 2.0f;
constexpr std::size_t kMinBodyRows = 2;
constexpr float kFigureShare = 0.6f;

struct Cell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

std::optional<Cell> cell_of(const DetectedHint& hint) {
  if (const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>())
    return Cell{cell->row, cell->col};
  if (const auto* header = hint.hint.kind.get_if<model::HintKind::TableHeader>())
    return Cell{0, header->col};
  return std::nullopt;
}

float median(std::vector<float> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end(), model::FloatTotalLess{});
  return *middle;
}

}  // namespace

bool apply(std::vector<DetectedHint>& hints, std::span<const model::Primitive> primitives,
           std::span<const edges::Edge> horizontal, float confidence) {
  if (hints.empty() || horizontal.empty())
    return false;
  // Each hinted text's cell (its cell hint's, a header hint's when it has no cell hint).
  std::map<std::size_t, Cell> cells;
  std::vector<float> heights;
  for (const DetectedHint& hint : hints) {
    const std::optional<Cell> cell = cell_of(hint);
    if (!cell || hint.primitive_index >= primitives.size())
      continue;
    const auto [at, fresh] = cells.emplace(hint.primitive_index, *cell);
    if (!fresh && hint.hint.kind.get_if<model::HintKind::TableCell>() != nullptr)
      at->second = *cell;
    if (fresh)
      heights.push_back(primitives[hint.primitive_index].bbox.height);
  }
  if (cells.empty())
    return false;
  const float height = median(heights);
  if (!(height > 0.0f))
    return false;
  // The centres of each column's texts, a column standing at their median.
  std::map<std::uint32_t, std::vector<float>> centres;
  for (const auto& [index, cell] : cells) {
    const model::BoundingBox& box = primitives[index].bbox;
    centres[cell.col].push_back(box.x + box.width / 2.0f);
  }
  std::map<std::uint32_t, float> column_at;
  for (auto& [col, values] : centres)
    column_at[col] = median(std::move(values));

  // True when the column has a text just under the rule and, under that, rows mostly of figures.
  const auto heads_figures = [&](std::uint32_t col, float rule_y) {
    std::optional<float> sub_head;  // the top of the column's first text under the rule
    for (const auto& [index, cell] : cells) {
      const float top = primitives[index].bbox.y;
      if (cell.col == col && top >= rule_y && (!sub_head || top < *sub_head))
        sub_head = top;
    }
    if (!sub_head || *sub_head - rule_y > kSubHeadReach * height)
      return false;
    std::set<std::uint32_t> rows;
    std::size_t texts = 0;
    std::size_t figures = 0;
    for (const auto& [index, cell] : cells) {
      if (cell.col != col || !(primitives[index].bbox.y > *sub_head + height / 2.0f))
        continue;
      rows.insert(cell.row);
      ++texts;
      figures += wrapped::holds_digit(primitives[index]) ? 1 : 0;
    }
    return rows.size() >= kMinBodyRows &&
           static_cast<float>(figures) >= kFigureShare * static_cast<float>(texts);
  };

  struct Cover {
    std::uint32_t first = 0;
    std::uint32_t span = 0;
  };
  std::map<std::size_t, Cover> labels;
  struct Head {
    std::uint32_t col = 0;
    float rule = 0.0f;
  };
  std::map<std::size_t, Head> heads;  // texts underlined over one column each
  float lowest_rule = 0.0f;
  // The hinted texts by their bottoms, so each rule finds the texts just above it by search.
  std::vector<std::pair<float, std::size_t>> by_bottom;
  by_bottom.reserve(cells.size());
  for (const auto& [index, cell] : cells)
    by_bottom.emplace_back(primitives[index].bbox.y + primitives[index].bbox.height, index);
  std::sort(by_bottom.begin(), by_bottom.end(), [](const auto& a, const auto& b) {
    return model::float_total_less(a.first, b.first);
  });
  for (const edges::Edge& rule : horizontal) {
    const auto first = std::lower_bound(
        by_bottom.begin(), by_bottom.end(), rule.position - kAboveRule * height,
        [](const auto& entry, float y) { return model::float_total_less(entry.first, y); });
    for (auto entry = first;
         entry != by_bottom.end() && entry->first <= rule.position + kBelowRule * height; ++entry) {
      const std::size_t index = entry->second;
      const model::BoundingBox& box = primitives[index].bbox;
      const float centre = box.x + box.width / 2.0f;
      if (centre < rule.start || centre > rule.end)
        continue;
      std::vector<std::uint32_t> covered;
      for (const auto& [col, at] : column_at) {
        if (rule.start - kRuleSlack * height <= at && at <= rule.end + kRuleSlack * height)
          covered.push_back(col);
      }
      // The covered columns run on without a gap, stand right of the row labels' column (the
      // rule heads a group of the figure columns) and each heads figures of its own.
      if (covered.empty() || covered.front() <= column_at.begin()->first ||
          covered.back() - covered.front() + 1 != covered.size() ||
          !std::all_of(covered.begin(), covered.end(), [&](std::uint32_t col) {
            return heads_figures(col, rule.position);
          })) {
        continue;
      }
      if (covered.size() >= kMinCovered) {
        labels[index] = {covered.front(), static_cast<std::uint32_t>(covered.size())};
        lowest_rule = std::fmax(lowest_rule, rule.position);
      } else {
        heads[index] = {covered.front(), rule.position};
      }
    }
  }
  // Column heads underlined one by one over their own figures are as sure a sign, when the rules
  // head several columns.
  std::set<std::uint32_t> headed;
  for (const auto& [index, head] : heads)
    headed.insert(head.col);
  if (labels.empty() && headed.size() >= kMinUnderlinedHeads) {
    for (const auto& [index, head] : heads) {
      labels[index] = {head.col, 1};
      lowest_rule = std::fmax(lowest_rule, head.rule);
    }
  }
  if (labels.empty())
    return false;
  // Header rows: down to the row of the first line under the lowest rule.
  std::optional<std::uint32_t> last_header_row;
  float first_under = 0.0f;
  for (const auto& [index, cell] : cells) {
    const float top = primitives[index].bbox.y;
    if (top >= lowest_rule && (!last_header_row || top < first_under)) {
      first_under = top;
      last_header_row = cell.row;
    }
  }
  // A note set under the table (its last rows hold sentence lines only) stays text.
  std::uint32_t last_row = 0;
  for (const auto& [index, cell] : cells)
    last_row = std::max(last_row, cell.row);
  std::set<std::uint32_t> note_rows;
  for (std::uint32_t row = last_row; row > 0; --row) {
    bool note = true;
    bool any = false;
    for (const auto& [index, cell] : cells) {
      if (cell.row != row)
        continue;
      any = true;
      const auto* text = primitives[index].text();
      note = note && text != nullptr && layout::is_sentence_line(text->content);
    }
    if (!any || !note)
      break;
    note_rows.insert(row);
  }
  std::vector<DetectedHint> out;
  out.reserve(hints.size() + cells.size());
  std::set<std::size_t> has_header;
  for (const DetectedHint& hint : hints) {
    if (hint.hint.kind.get_if<model::HintKind::TableHeader>() != nullptr)
      has_header.insert(hint.primitive_index);
  }
  for (DetectedHint hint : hints) {
    if (const auto at = cells.find(hint.primitive_index);
        at != cells.end() && note_rows.contains(at->second.row)) {
      continue;
    }
    hint.hint.confidence = confidence;
    const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>();
    if (cell == nullptr) {
      out.push_back(std::move(hint));
      continue;
    }
    model::HintKind::TableCell placed = *cell;
    if (const auto label = labels.find(hint.primitive_index); label != labels.end()) {
      placed.col = label->second.first;
      placed.colspan = label->second.span;
      placed.rowspan = 1;
    }
    hint.hint.kind = placed;
    const std::size_t index = hint.primitive_index;
    out.push_back(std::move(hint));
    if (last_header_row && placed.row <= *last_header_row && !has_header.contains(index)) {
      out.push_back({model::SemanticHint::from_heuristic(model::hint_kind::TableHeader{placed.col},
                                                         confidence, lattice::kDetectorName),
                     index});
    }
  }
  hints = std::move(out);
  return true;
}

}  // namespace kivo::structure::detectors::table::underlined
