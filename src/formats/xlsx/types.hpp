#pragma once
// Records the XLSX reader passes between its stages: what a worksheet says about its own layout
// (merged ranges, native tables, hyperlinks, cell notes). Rows and columns are 0-based: row 0 is
// worksheet row 1, column 0 is column A.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kivo::formats::xlsx::types {

// SpreadsheetML limits: no cell lies at or beyond these.
inline constexpr uint32_t kMaxSheetRows = 1'048'576;
inline constexpr uint32_t kMaxSheetCols = 16'384;

// A merged range: top-left cell and the number of rows and columns it covers (at least 1 each).
struct SheetMergedRange {
  uint32_t row = 0;
  uint32_t col = 0;
  uint32_t rows = 1;
  uint32_t cols = 1;

  bool operator==(const SheetMergedRange&) const = default;
};

// A native table: inclusive corners (top-left first) and its number of header rows.
struct SheetNativeTable {
  uint32_t first_row = 0;
  uint32_t first_col = 0;
  uint32_t last_row = 0;
  uint32_t last_col = 0;
  uint32_t header_rows = 1;

  bool operator==(const SheetNativeTable&) const = default;
};

// A hyperlink over an inclusive range (top-left first) with its final URL.
struct SheetHyperlink {
  std::string url;
  uint32_t first_row = 0;
  uint32_t first_col = 0;
  uint32_t last_row = 0;
  uint32_t last_col = 0;

  bool operator==(const SheetHyperlink&) const = default;
};

// (row, col) of a cell.
using CellPosition = std::pair<uint32_t, uint32_t>;

// What the workbook says about one sheet beyond its cell values. Lists are sorted (merges by
// corner and size, tables by corners, hyperlinks by corners then URL); comments hold one rendered
// note per commented cell in ascending (row, col) order.
struct SheetNativeMetadata {
  std::vector<SheetMergedRange> merges;
  std::vector<SheetNativeTable> tables;
  std::vector<SheetHyperlink> hyperlinks;
  std::map<CellPosition, std::string> comments;

  bool operator==(const SheetNativeMetadata&) const = default;
};

}  // namespace kivo::formats::xlsx::types
