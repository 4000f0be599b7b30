#include "output/json/tables.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "output/json/nodes.hpp"
#include "output/json/values.hpp"
#include "output/prim_spatial/tables.hpp"

namespace kivo::output::json::tables {
namespace {

namespace nk = model::node_kind;
using nlohmann::json;

// One table cell as the table branch reads it: its node (for the box) and its payload.
struct CellEntry {
  const model::DocumentNode* node = nullptr;
  const nk::TableCell* cell = nullptr;
};

// Cells of the table's rows, and cells placed directly under the table, in order.
std::vector<CellEntry> collect_entries(const model::DocumentNode& table_node) {
  std::vector<CellEntry> entries;
  for (const model::DocumentNode& child : table_node.children) {
    if (child.kind.is<nk::TableRow>()) {
      for (const model::DocumentNode& grandchild : child.children) {
        if (const auto* cell = grandchild.kind.get_if<nk::TableCell>())
          entries.push_back({&grandchild, cell});
      }
    } else if (const auto* cell = child.kind.get_if<nk::TableCell>()) {
      entries.push_back({&child, cell});
    }
  }
  return entries;
}

// Ascending distinct values of `named` below `limit`.
std::vector<std::uint32_t> distinct_below(std::vector<std::uint32_t> named, std::uint32_t limit) {
  std::erase_if(named, [limit](std::uint32_t idx) { return idx >= limit; });
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  return named;
}

std::vector<std::uint32_t> all_below(std::uint32_t first, std::uint32_t limit) {
  std::vector<std::uint32_t> indices;
  for (std::uint32_t idx = first; idx < limit; ++idx)
    indices.push_back(idx);
  return indices;
}

// Grid rows and columns written: all of them when fits_dense allows (every table of ordinary
// shape); otherwise row 0 and the rows and columns that hold a cell, so memory follows the
// cells and not the claimed size (a table claiming 1e6 x 16384 positions).
struct GridShape {
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> cols;
};

GridShape grid_shape(const nk::Table& table, const std::vector<CellEntry>& entries) {
  GridShape shape;
  if (table.rows == 0)
    return shape;
  if (prim_spatial::tables::fits_dense(table.rows, table.cols, entries.size())) {
    return GridShape{all_below(0, table.rows), all_below(0, table.cols)};
  }
  std::vector<std::uint32_t> rows_named{0};
  std::vector<std::uint32_t> cols_named;
  for (const CellEntry& entry : entries) {
    if (entry.cell->row >= table.rows)
      continue;
    rows_named.push_back(entry.cell->row);
    cols_named.push_back(entry.cell->col);
  }
  return GridShape{distinct_below(std::move(rows_named), table.rows),
                   distinct_below(std::move(cols_named), table.cols)};
}

std::size_t slot_of(const std::vector<std::uint32_t>& written, std::uint32_t idx) {
  const auto found = std::lower_bound(written.begin(), written.end(), idx);
  if (found == written.end() || *found != idx)
    return written.size();
  return static_cast<std::size_t>(found - written.begin());
}

// "headers" (grid row 0) and "data" (the later rows); a later cell at one position wins.
void add_grids(json& object, const nk::Table& table, const std::vector<CellEntry>& entries) {
  const GridShape shape = grid_shape(table, entries);
  std::vector<std::vector<std::string>> grid(shape.rows.size(),
                                             std::vector<std::string>(shape.cols.size()));
  for (const CellEntry& entry : entries) {
    const std::size_t row_slot = slot_of(shape.rows, entry.cell->row);
    const std::size_t col_slot = slot_of(shape.cols, entry.cell->col);
    if (row_slot < grid.size() && col_slot < shape.cols.size())
      grid[row_slot][col_slot] = entry.cell->text;
  }
  json headers = json::array();
  json data = json::array();
  for (std::size_t row_slot = 0; row_slot < grid.size(); ++row_slot) {
    json texts = json::array();
    for (const std::string& text : grid[row_slot])
      texts.push_back(values::text_value(text));
    if (row_slot == 0) {
      headers = std::move(texts);
    } else {
      data.push_back(std::move(texts));
    }
  }
  object["headers"] = std::move(headers);
  object["data"] = std::move(data);
}

json cell_object(const CellEntry& entry, const model::DocumentNode& table_node,
                 nodes::ElementCounter& counter) {
  json object = json::object();
  object["id"] = counter.next_id(table_node.page);
  object["bbox"] = values::box_object(entry.node->bbox);
  object["row"] = entry.cell->row;
  object["col"] = entry.cell->col;
  if (entry.cell->rowspan > 1)
    object["rowspan"] = entry.cell->rowspan;
  if (entry.cell->colspan > 1)
    object["colspan"] = entry.cell->colspan;
  if (entry.cell->row == 0)
    object["is_header"] = true;
  object["text"] = values::text_value(entry.cell->text);
  return object;
}

}  // namespace

void add_table_keys(json& table_object, const model::DocumentNode& table_node,
                    nodes::ElementCounter& counter) {
  const auto* table = table_node.kind.get_if<nk::Table>();
  if (table == nullptr)
    return;
  table_object["rows"] = table->rows;
  table_object["cols"] = table->cols;
  const std::vector<CellEntry> entries = collect_entries(table_node);
  add_grids(table_object, *table, entries);
  const bool spans = std::any_of(entries.begin(), entries.end(), [](const CellEntry& entry) {
    return entry.cell->rowspan > 1 || entry.cell->colspan > 1;
  });
  if (!spans)
    return;
  json cells = json::array();
  for (const CellEntry& entry : entries)
    cells.push_back(cell_object(entry, table_node, counter));
  table_object["cells"] = std::move(cells);
}

}  // namespace kivo::output::json::tables
