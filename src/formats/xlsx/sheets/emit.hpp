#pragma once
// One page per sheet: the sheet name as a heading, then one text primitive per cell with content or
// a note, placed on the sheet's row and column grid (page fractions: x = col / cols,
// y = row / rows), with merged-cell spans and the table, header and link hints of the sheet's own
// metadata. Merges, tables and links are indexed once per sheet, so each cell is a few lookups.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/types.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// Everything the emission of one sheet's cells needs. Borrows `metadata`, which the caller keeps
// alive and unchanged while the context is used.
class SheetContext {
 public:
  // `rows` and `cols` are the grid size: the divisors of the geometry, at least 1 each.
  SheetContext(const types::SheetNativeMetadata& metadata, uint32_t rows, uint32_t cols,
               uint32_t page);
  ~SheetContext();
  SheetContext(SheetContext&&) noexcept;
  SheetContext(const SheetContext&) = delete;
  SheetContext& operator=(const SheetContext&) = delete;

  const types::SheetNativeMetadata& metadata() const { return metadata_; }
  uint32_t rows() const { return rows_; }
  uint32_t cols() const { return cols_; }
  uint32_t page() const { return page_; }

  // Whether a merged range covers the position without starting there.
  bool covered_by_merge(uint32_t row, uint32_t col) const;
  // (row span, column span) of the first merged range starting at the position, else (1, 1).
  std::pair<uint32_t, uint32_t> spans_at(uint32_t row, uint32_t col) const;
  // Index of the first table (metadata order) containing the position.
  std::optional<size_t> table_at(uint32_t row, uint32_t col) const;
  // Index of the hyperlink a cell at the position shows: of those whose range contains it, the
  // one of fewest cells (a cell's own link wins over a range laid over it), the first in metadata
  // order among equals. The link is noted as shown.
  std::optional<size_t> hyperlink_at(uint32_t row, uint32_t col) const;
  // The hyperlinks shown on no cell so far, each once however many identical copies the sheet
  // holds: the count and the first in metadata order.
  struct LinksNotShown {
    uint64_t count = 0;
    uint64_t distinct = 0;  // the distinct hyperlinks of the sheet
    const types::SheetHyperlink* first = nullptr;
  };
  LinksNotShown links_not_shown() const;

 private:
  struct Index;
  const types::SheetNativeMetadata& metadata_;
  uint32_t rows_;
  uint32_t cols_;
  uint32_t page_;
  std::unique_ptr<const Index> index_;
  // Per distinct hyperlink, whether a cell has shown it: filled as the cells are emitted.
  mutable std::vector<bool> links_shown_;
};

// The sheet name (NFC) as a bold level-1 heading at the top of the page; nothing for a blank name.
void emit_sheet_title(uint32_t page, std::string_view name, std::vector<model::Primitive>& sink,
                      uint64_t& counter);

// What emit_sheet_cell made of a cell.
enum class CellEmission : uint8_t {
  Emitted,        // a primitive was added
  Empty,          // no text and no note: nothing to show
  HiddenByMerge,  // text or a note under a merged range that does not start there: dropped
};

// The cells with content that merged ranges hid on one sheet.
struct HiddenCells {
  uint64_t count = 0;
  types::CellPosition first{};  // the first hidden cell, in emission order

  // Counts the cell when the emission hid it.
  void note(CellEmission emission, uint32_t row, uint32_t col);
};

// One cell: nothing without text and without note, nothing for a cell hidden under a merged range;
// otherwise its value with "[note: ...]" appended, its spans, and its table and link hints.
// `header_row` is the guessed header row of a sheet without native tables.
CellEmission emit_sheet_cell(const SheetContext& context, uint32_t row, uint32_t col,
                             std::string text, std::optional<uint32_t> header_row,
                             std::vector<model::Primitive>& sink, uint64_t& counter);

// Reports cells with content that merged ranges hid (PartialExtraction), naming the first, so a
// merge over the whole sheet does not empty it without a word.
void warn_if_merges_hid_cells(std::string_view name, uint32_t page, const HiddenCells& hidden,
                              std::vector<model::Warning>& warnings);

// Reports the hyperlinks no cell showed (PartialExtraction), counting them and naming the first:
// links under smaller ones over every cell of their range, or over empty cells only, are not
// listed by links().
void warn_if_links_not_shown(std::string_view name, const SheetContext& context,
                             std::vector<model::Warning>& warnings);

// The A1-style reference of a 0-based position ("B3" for row 2, column 1).
std::string cell_reference(uint32_t row, uint32_t col);

// Reports a header row that was guessed (HeuristicInference), naming the 1-based sheet row.
void warn_if_heuristic_header_row(std::string_view name, uint32_t page,
                                  std::optional<uint32_t> header_row,
                                  std::vector<model::Warning>& warnings);

// One more than the largest commented row and column; (0, 0) without comments.
types::CellPosition comment_bounds(const types::SheetNativeMetadata& metadata);

}  // namespace kivo::formats::xlsx::sheets
