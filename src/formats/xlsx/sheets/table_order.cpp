#include "formats/xlsx/sheets/table_order.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "model/hints.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

// Rows of overlapping tables, first to last (inclusive), and those tables in the metadata's order.
struct Band {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  std::vector<size_t> tables;  // indices into the metadata's tables, ascending
};

// Tables of a band tested one by one for a cell; past this many, the sheet's index is asked.
constexpr size_t kTablesScannedPerCell = 8;

// The bands, ascending and disjoint.
std::vector<Band> table_bands(const std::vector<types::SheetNativeTable>& tables) {
  std::vector<size_t> by_row;
  for (size_t table_idx = 0; table_idx < tables.size(); ++table_idx) {
    const types::SheetNativeTable& table = tables[table_idx];
    if (table.first_row <= table.last_row && table.first_col <= table.last_col)
      by_row.push_back(table_idx);
  }
  std::stable_sort(by_row.begin(), by_row.end(), [&](size_t lhs, size_t rhs) {
    return tables[lhs].first_row < tables[rhs].first_row;
  });
  std::vector<Band> bands;
  for (const size_t table_idx : by_row) {
    const types::SheetNativeTable& table = tables[table_idx];
    if (bands.empty() || table.first_row > bands.back().last_row)
      bands.push_back(Band{table.first_row, table.last_row, {}});
    bands.back().last_row = std::max(bands.back().last_row, table.last_row);
    bands.back().tables.push_back(table_idx);
  }
  for (Band& band : bands)
    std::sort(band.tables.begin(), band.tables.end());
  return bands;
}

bool contains(const types::SheetNativeTable& table, types::CellPosition position) {
  return table.first_row <= position.first && position.first <= table.last_row &&
         table.first_col <= position.second && position.second <= table.last_col;
}

// Slot of a cell in its band: the position of its table in the band's list (the first table, in the
// metadata's order, that holds it), or the list's size for a cell outside every table.
size_t slot_in_band(const SheetContext& sheet, const Band& band, types::CellPosition position) {
  const auto& tables = sheet.metadata().tables;
  if (band.tables.size() <= kTablesScannedPerCell) {
    for (size_t slot = 0; slot < band.tables.size(); ++slot) {
      if (contains(tables[band.tables[slot]], position))
        return slot;
    }
    return band.tables.size();
  }
  const std::optional<size_t> table_idx = sheet.table_at(position.first, position.second);
  if (!table_idx)
    return band.tables.size();
  return static_cast<size_t>(std::lower_bound(band.tables.begin(), band.tables.end(), *table_idx) -
                             band.tables.begin());
}

// Puts `cells` and their `positions` in the order of `order` (the cell at k becomes
// cells[order[k]]), in place, one move per cell, and hands out the cells' emission counters again
// in ascending order.
void permute(std::span<model::Primitive> cells, std::span<types::CellPosition> positions,
             const std::vector<size_t>& order) {
  std::vector<uint64_t> counters;
  counters.reserve(cells.size());
  for (const model::Primitive& cell : cells)
    counters.push_back(cell.emission_order);
  if (!std::is_sorted(counters.begin(), counters.end()))
    std::sort(counters.begin(), counters.end());
  std::vector<bool> placed(cells.size(), false);
  for (size_t start = 0; start < cells.size(); ++start) {
    if (placed[start] || order[start] == start)
      continue;
    // Follow the cycle through `start`: each slot takes the cell that belongs there.
    model::Primitive held = std::move(cells[start]);
    const types::CellPosition held_position = positions[start];
    size_t slot = start;
    while (order[slot] != start) {
      cells[slot] = std::move(cells[order[slot]]);
      positions[slot] = positions[order[slot]];
      placed[slot] = true;
      slot = order[slot];
    }
    cells[slot] = std::move(held);
    positions[slot] = held_position;
    placed[slot] = true;
  }
  for (size_t idx = 0; idx < cells.size(); ++idx)
    cells[idx].emission_order = counters[idx];
}

// The cells of one band, in sheet order: grouped by slot, each group keeping that order (a
// counting sort). Nothing moves when every cell has the same slot.
void order_band(const SheetContext& sheet, const Band& band, std::span<model::Primitive> cells,
                std::span<types::CellPosition> positions) {
  std::vector<size_t> slots;
  slots.reserve(positions.size());
  std::vector<size_t> starts(band.tables.size() + 2, 0);
  for (const types::CellPosition& position : positions) {
    slots.push_back(slot_in_band(sheet, band, position));
    ++starts[slots.back() + 1];
  }
  if (std::is_sorted(slots.begin(), slots.end()))
    return;
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  std::vector<size_t> order(slots.size());
  for (size_t idx = 0; idx < slots.size(); ++idx)
    order[starts[slots[idx]]++] = idx;
  permute(cells, positions, order);
}

// Sort key of a cell read out of sheet order: the row its band starts on (its own row outside
// bands), then its slot in the band, then its own row and column.
using OrderKey = std::tuple<uint32_t, size_t, uint32_t, uint32_t>;

// Any order of cells (notes or cells written out of sheet order): sorted by key.
void order_by_keys(const SheetContext& sheet, const std::vector<Band>& bands,
                   std::span<model::Primitive> cells, std::span<types::CellPosition> positions) {
  std::vector<OrderKey> keys;
  keys.reserve(cells.size());
  for (const types::CellPosition& position : positions) {
    const auto band =
        std::lower_bound(bands.begin(), bands.end(), position.first,
                         [](const Band& entry, uint32_t row) { return entry.last_row < row; });
    if (band == bands.end() || band->first_row > position.first)
      keys.emplace_back(position.first, 0, position.first, position.second);
    else
      keys.emplace_back(band->first_row, slot_in_band(sheet, *band, position), position.first,
                        position.second);
  }
  if (std::is_sorted(keys.begin(), keys.end()))
    return;
  std::vector<size_t> order(cells.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t lhs, size_t rhs) { return keys[lhs] < keys[rhs]; });
  permute(cells, positions, order);
}

bool in_a_table(const model::Primitive& cell) {
  return std::any_of(cell.hints.begin(), cell.hints.end(), [](const model::SemanticHint& hint) {
    return hint.kind.is<model::HintKind::TableCell>() ||
           hint.kind.is<model::HintKind::TableHeader>();
  });
}

bool blank(const model::Primitive& cell) {
  const model::PrimitiveKind::Text* text = cell.text();
  return text == nullptr || model::trim(text->content).empty();
}

// The cells outside every table that follow one another on one sheet row read as one paragraph,
// as a user reads a label and its value beside a table: the first opens it, each further one
// continues the one before it. A blank cell opens nothing for the next one to continue.
void mark_row_paragraphs(std::span<model::Primitive> cells,
                         std::span<const types::CellPosition> positions) {
  for (size_t idx = 0; idx < cells.size(); ++idx) {
    model::Primitive& cell = cells[idx];
    if (in_a_table(cell) || blank(cell))
      continue;
    const bool continues = idx > 0 && positions[idx].first == positions[idx - 1].first &&
                           !in_a_table(cells[idx - 1]) && !blank(cells[idx - 1]);
    cell.hints.push_back(model::SemanticHint::from_format(
        continues ? model::HintKind(model::hint_kind::ContinuesPrevious{})
                  : model::HintKind(model::hint_kind::Paragraph{})));
  }
}

}  // namespace

void order_by_table(const SheetContext& sheet, std::span<model::Primitive> cells,
                    std::span<const types::CellPosition> given) {
  if (sheet.metadata().tables.empty() || cells.empty() || cells.size() != given.size())
    return;
  // The positions follow their cells through the reordering.
  std::vector<types::CellPosition> positions(given.begin(), given.end());
  const std::vector<Band> bands = table_bands(sheet.metadata().tables);
  if (!std::is_sorted(positions.begin(), positions.end())) {
    order_by_keys(sheet, bands, cells, positions);
  } else {
    // In sheet order, each band's cells stand together: each band is ordered in place.
    for (const Band& band : bands) {
      const auto begin = std::lower_bound(positions.begin(), positions.end(),
                                          types::CellPosition{band.first_row, 0});
      const auto end = std::upper_bound(
          begin, positions.end(), band.last_row,
          [](uint32_t row, const types::CellPosition& position) { return row < position.first; });
      const auto first = static_cast<size_t>(begin - positions.begin());
      const auto count = static_cast<size_t>(end - begin);
      if (count > 1)
        order_band(sheet, band, cells.subspan(first, count),
                   std::span(positions).subspan(first, count));
    }
  }
  mark_row_paragraphs(cells, positions);
}

}  // namespace kivo::formats::xlsx::sheets
