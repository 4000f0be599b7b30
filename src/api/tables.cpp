/*
 * Lists each Table node of a document tree, in pre-order, with its cells, box, grid size and page
 * range. walk finds tables with for_each_preorder, and collect_cells gathers one table's cells
 * with an explicit stack, so neither pass recurses.
 */
#include "api/tables.hpp"

#include "api/tree_walk.hpp"
#include "model/number_text.hpp"

#include <algorithm>
#include <limits>

namespace kivo::api::tables {
namespace {

// Cells reached from the table through Table and TableRow nodes only, in tree order.
std::vector<TableCell> collect_cells(const model::DocumentNode& table) {
  std::vector<TableCell> cells;
  std::vector<const model::DocumentNode*> pending{&table};
  while (!pending.empty()) {
    const model::DocumentNode* node = pending.back();
    pending.pop_back();
    if (const auto* cell = node->kind.get_if<model::NodeKind::TableCell>()) {
      cells.push_back(TableCell{cell->text, cell->row, cell->col, cell->rowspan, cell->colspan});
      continue;
    }
    if (!node->kind.is<model::NodeKind::Table>() && !node->kind.is<model::NodeKind::TableRow>()) {
      continue;
    }
    // Pushed last to first so they pop in tree order.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
  return cells;
}

}  // namespace

std::vector<Table> walk(const model::DocumentNode& root) {
  std::vector<Table> tables;
  for_each_preorder(root, [&](const model::DocumentNode& node) {
    const auto* table = node.kind.get_if<model::NodeKind::Table>();
    if (table == nullptr) {
      return;
    }
    // node.page is one below first_page, while page_end is taken as it is and raised to first_page
    // when lower: page 4 with page_end 0 gives pages 5 to 5. The add saturates at the uint32_t
    // maximum.
    const uint32_t first_page = model::saturating_add(node.page, 1);
    tables.push_back(Table{collect_cells(node), node.bbox, table->rows, table->cols, first_page,
                           std::max(first_page, node.page_end)});
  });
  return tables;
}

}  // namespace kivo::api::tables
