#include "formats/xlsx/sheets/table_order.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace kivo::formats::xlsx::sheets {
namespace {

// First and last row (inclusive) of each band, ascending and disjoint.
std::vector<std::pair<uint32_t, uint32_t>> table_bands(
    const std::vector<types::SheetNativeTable>& tables) {
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  spans.reserve(tables.size());
  for (const types::SheetNativeTable& table : tables) {
    if (table.first_row <= table.last_row && table.first_col <= table.last_col)
      spans.emplace_back(table.first_row, table.last_row);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<uint32_t, uint32_t>> bands;
  for (const auto& [first, last] : spans) {
    if (!bands.empty() && first <= bands.back().second)
      bands.back().second = std::max(bands.back().second, last);
    else
      bands.emplace_back(first, last);
  }
  return bands;
}

// Sort key of a cell: the row its band starts on (its own row outside bands), then its table in
// the band (cells outside every table last), then its own row and column.
using OrderKey = std::tuple<uint32_t, size_t, uint32_t, uint32_t>;

OrderKey order_key(const SheetContext& sheet,
                   const std::vector<std::pair<uint32_t, uint32_t>>& bands,
                   types::CellPosition position) {
  constexpr size_t kOutsideTables = std::numeric_limits<size_t>::max();
  const auto [row, col] = position;
  // The first band ending at or after the row holds it when it starts at or before the row.
  const auto band = std::lower_bound(
      bands.begin(), bands.end(), row,
      [](const std::pair<uint32_t, uint32_t>& entry, uint32_t value) { return entry.second < value; });
  if (band == bands.end() || band->first > row)
    return {row, 0, row, col};
  const std::optional<size_t> table_idx = sheet.table_at(row, col);
  return {band->first, table_idx ? *table_idx : kOutsideTables, row, col};
}

}  // namespace

void order_by_table(const SheetContext& sheet, std::span<model::Primitive> cells,
                    std::span<const types::CellPosition> positions) {
  if (sheet.metadata().tables.empty() || cells.size() < 2 || cells.size() != positions.size())
    return;
  const auto bands = table_bands(sheet.metadata().tables);
  std::vector<OrderKey> keys;
  keys.reserve(cells.size());
  for (const types::CellPosition& position : positions)
    keys.push_back(order_key(sheet, bands, position));
  if (std::is_sorted(keys.begin(), keys.end()))
    return;
  std::vector<size_t> order(cells.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t lhs, size_t rhs) { return keys[lhs] < keys[rhs]; });
  std::vector<uint64_t> counters;
  counters.reserve(cells.size());
  for (const model::Primitive& cell : cells)
    counters.push_back(cell.emission_order);
  std::sort(counters.begin(), counters.end());
  std::vector<model::Primitive> ordered;
  ordered.reserve(cells.size());
  for (const size_t idx : order)
    ordered.push_back(std::move(cells[idx]));
  for (size_t idx = 0; idx < ordered.size(); ++idx) {
    ordered[idx].emission_order = counters[idx];
    cells[idx] = std::move(ordered[idx]);
  }
}

}  // namespace kivo::formats::xlsx::sheets
