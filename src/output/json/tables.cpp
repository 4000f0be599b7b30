#include "output/json/tables.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "output/json/nodes.hpp"
#include "output/json/text_writer.hpp"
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

// The texts written at each grid position, row by row (nullptr for an empty position); a later
// cell at one position wins. Pointers into the tree, so the grid holds no copy of the texts.
struct Grid {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<const std::string*> texts;
};

Grid grid_of(const nk::Table& table, const std::vector<CellEntry>& entries) {
  const GridShape shape = grid_shape(table, entries);
  Grid grid{shape.rows.size(), shape.cols.size(), {}};
  grid.texts.assign(grid.rows * grid.cols, nullptr);
  for (const CellEntry& entry : entries) {
    const std::size_t row_slot = slot_of(shape.rows, entry.cell->row);
    const std::size_t col_slot = slot_of(shape.cols, entry.cell->col);
    if (row_slot < grid.rows && col_slot < grid.cols)
      grid.texts[row_slot * grid.cols + col_slot] = &entry.cell->text;
  }
  return grid;
}

// One grid row as an array of texts.
json row_texts(const Grid& grid, std::size_t row_slot) {
  json texts = json::array();
  for (std::size_t col_slot = 0; col_slot < grid.cols; ++col_slot) {
    const std::string* text = grid.texts[row_slot * grid.cols + col_slot];
    texts.push_back(values::text_value(text != nullptr ? std::string_view(*text) : ""));
  }
  return texts;
}

// "headers": grid row 0, or an empty list when the grid has no row.
json headers_of(const Grid& grid) {
  return grid.rows > 0 ? row_texts(grid, 0) : json::array();
}

// "headers" (grid row 0) and "data" (the later rows).
void add_grids(json& object, const nk::Table& table, const std::vector<CellEntry>& entries) {
  const Grid grid = grid_of(table, entries);
  json data = json::array();
  for (std::size_t row_slot = 1; row_slot < grid.rows; ++row_slot)
    data.push_back(row_texts(grid, row_slot));
  object["headers"] = headers_of(grid);
  object["data"] = std::move(data);
}

bool any_spans(const std::vector<CellEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const CellEntry& entry) {
    return entry.cell->rowspan > 1 || entry.cell->colspan > 1;
  });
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

void add_table_counts(json& table_object, const model::DocumentNode& table_node) {
  if (const auto* table = table_node.kind.get_if<nk::Table>()) {
    table_object["rows"] = table->rows;
    table_object["cols"] = table->cols;
  }
}

void add_table_keys(json& table_object, const model::DocumentNode& table_node,
                    nodes::ElementCounter& counter) {
  const auto* table = table_node.kind.get_if<nk::Table>();
  if (table == nullptr)
    return;
  add_table_counts(table_object, table_node);
  const std::vector<CellEntry> entries = collect_entries(table_node);
  add_grids(table_object, *table, entries);
  if (!any_spans(entries))
    return;
  json cells = json::array();
  for (const CellEntry& entry : entries)
    cells.push_back(cell_object(entry, table_node, counter));
  table_object["cells"] = std::move(cells);
}

struct TableLists::Parts {
  std::vector<CellEntry> entries;
  Grid grid;
};

TableLists::TableLists(const model::DocumentNode& table_node) : table_node_(table_node) {
  if (const auto* table = table_node.kind.get_if<nk::Table>()) {
    parts_ = std::make_unique<Parts>();
    parts_->entries = collect_entries(table_node);
    parts_->grid = grid_of(*table, parts_->entries);
  }
}

TableLists::~TableLists() = default;

bool TableLists::has_cells() const {
  return parts_ != nullptr && any_spans(parts_->entries);
}

void TableLists::write_cells(nodes::ElementCounter& counter, TextWriter& writer) const {
  writer.put('[');
  for (std::size_t entry_idx = 0; entry_idx < parts_->entries.size(); ++entry_idx) {
    if (entry_idx > 0)
      writer.put(',');
    writer.value(cell_object(parts_->entries[entry_idx], table_node_, counter));
  }
  writer.put(']');
}

void TableLists::write_data(TextWriter& writer) const {
  writer.put('[');
  for (std::size_t row_slot = 1; parts_ != nullptr && row_slot < parts_->grid.rows; ++row_slot) {
    if (row_slot > 1)
      writer.put(',');
    writer.value(row_texts(parts_->grid, row_slot));
  }
  writer.put(']');
}

void TableLists::write_headers(TextWriter& writer) const {
  writer.value(parts_ != nullptr ? headers_of(parts_->grid) : json::array());
}

}  // namespace kivo::output::json::tables
