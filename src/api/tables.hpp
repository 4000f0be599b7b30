#pragma once
// Reconstructed tables read off the document tree.

#include "model/document.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::api::tables {

struct TableCell {
  std::string text;
  uint32_t row = 0;
  uint32_t col = 0;
  uint32_t rowspan = 1;
  uint32_t colspan = 1;
};

struct Table {
  std::vector<TableCell> cells;  // tree order
  model::BoundingBox bbox;
  uint32_t rows = 0;
  uint32_t cols = 0;
  uint32_t first_page = 0;  // 1-based
  uint32_t last_page = 0;   // 1-based, never below first_page
};

// Every Table node under `root` in pre-order; nested tables follow the table that holds them.
std::vector<Table> walk(const model::DocumentNode& root);

}  // namespace kivo::api::tables
