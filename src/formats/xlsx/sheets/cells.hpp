#pragma once
// Cell references and the attribute readers of worksheet cells and rows. Rows and columns are
// 0-based: row 0 is worksheet row 1, column 0 is column A.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/result.hpp"
#include "formats/xlsx/types.hpp"
#include "formats/xml/tokenizer.hpp"

namespace kivo::formats::xlsx::sheets {

// A1-style reference to (row, col). Letters give the column and digits the row wherever they stand
// ("$B$3" reads as "B3"); other characters are ignored. None without a letter, without digits, for
// row 0 or a row past 32 bits. A column past 32 bits saturates (it lies outside every sheet).
std::optional<types::CellPosition> parse_cell_ref(std::string_view text);

// Inclusive rectangle of a reference.
struct CellRect {
  uint32_t first_row = 0;
  uint32_t first_col = 0;
  uint32_t last_row = 0;
  uint32_t last_col = 0;

  bool operator==(const CellRect&) const = default;
};

// "A1" or "A1:B2". Corners written the other way round ("B2:A1") are put in order, so the first
// corner is always the top-left one. None for any other number of ":"-pieces or a bad piece.
std::optional<CellRect> parse_cell_rect_ref(std::string_view text);

// Whether a position lies inside the SpreadsheetML limits.
inline bool within_sheet_limits(uint32_t row, uint32_t col) {
  return row < types::kMaxSheetRows && col < types::kMaxSheetCols;
}

// The "r", "t" and "s" attributes of a cell tag as written (the first well-formed one of each local
// name), read in one pass over the tag.
struct CellAttributes {
  std::optional<std::string_view> ref;
  std::optional<std::string_view> type;
  std::optional<std::string_view> style;
};
CellAttributes read_cell_attributes(const xml::Event& tag);

// The same readers over attributes already read.
std::optional<std::string_view> cell_type_of(const CellAttributes& attributes);
std::optional<uint32_t> cell_style_of(const CellAttributes& attributes);
Result<types::CellPosition> cell_position_of(const CellAttributes& attributes, uint32_t default_row,
                                             uint32_t default_col);

// The cell's "t" attribute as written (valid UTF-8 only).
std::optional<std::string_view> cell_type_from_attrs(const xml::Event& tag);
// The cell's "s" attribute as an unsigned decimal number.
std::optional<uint32_t> cell_style_from_attrs(const xml::Event& tag);
// The row's "r" attribute minus one; `default_row` when absent, 0 or not a number.
uint32_t row_index_from_attrs(const xml::Event& tag, uint32_t default_row);
// The cell's "r" attribute; (default_row, default_col) without one. Error: Decode "xlsx raw cell
// reference", "Malformed cell reference '{value}'".
Result<types::CellPosition> cell_ref_from_attrs(const xml::Event& tag, uint32_t default_row,
                                                uint32_t default_col);

// Whether a sheet can be read by the streaming reader, and whether it needs the shared strings.
struct SheetValueMode {
  bool needs_workbook = false;
  bool needs_shared_strings = false;

  bool operator==(const SheetValueMode&) const = default;
};

// True for the cell types the streaming reader reads: none, b, d, e, n, s, str, inlineStr.
bool is_streamable_cell_type(std::optional<std::string_view> type);

// One pass over the worksheet: the first cell of another type, or ill-formed XML, needs the workbook.
SheetValueMode determine_sheet_value_mode(std::string_view sheet_xml);

}  // namespace kivo::formats::xlsx::sheets
