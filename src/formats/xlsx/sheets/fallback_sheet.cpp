/*
 * Turns a sheet read by the fallback workbook reader into primitives and warnings.
 * process_sheet_with_workbook reads the sheet, warns about cells the reader skipped, and sizes the
 * grid from the cells and the comments. It then guesses a header row, emits the title, and emits
 * each cell and each note of a cell-less position in (row, column) order through one SheetContext.
 * Last, it warns about merges that hid cells and links no cell showed, then reorders the cell
 * primitives by table. render_fallback_value gives each typed value its text.
 */
#include "formats/xlsx/sheets/fallback_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "formats/xlsx/number_format/general_formatter.hpp"
#include "formats/xlsx/sheets/emit.hpp"
#include "formats/xlsx/sheets/table_order.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using fallback::Cell;
using fallback::CellValue;

// Row 0 is a header when the sheet has no native table, at least two rows, and its first row
// holds only strings (at least one).
std::optional<uint32_t> fallback_header_row(const SheetProcessingEntry& entry,
                                            const std::vector<Cell>& cells, uint32_t rows) {
  // Any native table turns the guess off, and rows already includes comment rows, so a sheet of
  // one row never gets a header.
  if (!entry.metadata.tables.empty() || rows < 2 || cells.empty())
    return std::nullopt;
  bool has_string = false;
  // Row 0 is read as the leading run of cells, up to the first cell of a later row, so the cells
  // must come sorted by row. "Name", "Age" on row 0 gives 0, but "Name", 3 gives nothing. If the
  // first cell is below row 0, has_string stays false.
  for (const Cell& cell : cells) {
    if (cell.row != 0)
      break;
    if (cell.value.kind != CellValue::Kind::String)
      return std::nullopt;
    has_string = true;
  }
  return has_string ? std::optional<uint32_t>(0) : std::nullopt;
}

// Magnitudes that the General format writes without an exponent.
constexpr double kMinPlainFraction = 1e-4;
// render_fallback_value sends absolute values in the half-open range [1e-4, 1e11) to the General
// formatter.
constexpr double kMaxPlainFraction = 1e11;

}  // namespace

std::string render_fallback_value(const CellValue& value) {
  switch (value.kind) {
    case CellValue::Kind::Empty: return {};
    case CellValue::Kind::Float:
      // Whole values below 2^63 in magnitude fit int64_t and print as integers: 3.0 gives "3", and
      // -0.0 gives "0" because the cast drops the sign. NaN and infinities fail isfinite and go on
      // to double_text.
      if (std::isfinite(value.number) && std::fabs(value.number) < 9223372036854775808.0 &&
          std::trunc(value.number) == value.number)
        return std::to_string(static_cast<int64_t>(value.number));
      // A fraction in General's plain range shows as General shows it, without the noise of a
      // binary fraction ("1.2010000000000001" is 1.201); other values keep all their digits.
      if (std::isfinite(value.number) && std::fabs(value.number) >= kMinPlainFraction &&
          std::fabs(value.number) < kMaxPlainFraction)
        return number_format::general_formatter::format_general(value.number);
      // This is reached by whole values of 2^63 or more, fractions under 1e-4 such as 1.5e-5, and
      // non-finite values.
      return model::double_text(value.number);
    case CellValue::Kind::String:
    case CellValue::Kind::IsoDateTime: return value.text;
    case CellValue::Kind::Bool: return value.flag ? "true" : "false";
    case CellValue::Kind::Error: return "#ERR:" + value.text;
  }
  // Reached only for a kind outside the listed enumerators.
  return {};
}

void process_sheet_with_workbook(fallback::Workbook& workbook, const SheetProcessingEntry& entry,
                                 uint32_t page, std::vector<model::Primitive>& sink,
                                 std::vector<model::Warning>& warnings, uint64_t& counter) {
  auto read = workbook.read_sheet(entry.name);
  if (const std::string* error = std::get_if<std::string>(&read)) {
    warnings.push_back(model::Warning{"Failed to read sheet '" + entry.name + "': " + *error, page,
                                      model::WarningKind::PartialExtraction});
    return;
  }
  const fallback::SheetCells& sheet_cells = std::get<fallback::SheetCells>(read);
  const std::vector<Cell>& cells = sheet_cells.cells;
  if (sheet_cells.cells_outside_limits > 0)
    warnings.push_back(model::Warning{
        model::str_cat("Sheet '", entry.name, "': skipped ",
                       std::to_string(sheet_cells.cells_outside_limits),
                       " cell(s) outside the spreadsheet limits of 1048576 rows and 16384 columns"),
        page, model::WarningKind::PartialExtraction});
  if (sheet_cells.cells_with_bad_reference > 0)
    warnings.push_back(
        model::Warning{model::str_cat("Sheet '", entry.name, "': skipped ",
                                      std::to_string(sheet_cells.cells_with_bad_reference),
                                      " cell(s) whose reference is malformed"),
                       page, model::WarningKind::PartialExtraction});
  // The grid is one past the largest cell row and column, widened by the comments so a note beyond
  // the last cell still has a place: cells up to (4, 2) plus a note at (9, 0) give 10 rows and 3
  // columns.
  uint32_t rows = 0, cols = 0;
  for (const Cell& cell : cells) {
    rows = std::max(rows, cell.row + 1);
    cols = std::max(cols, cell.col + 1);
  }
  const auto [comment_rows, comment_cols] = comment_bounds(entry.metadata);
  rows = std::max(rows, comment_rows);
  cols = std::max(cols, comment_cols);
  // The context is built even for an empty sheet, with a 1 by 1 grid, so its hyperlinks can still
  // be reported as shown nowhere; such a sheet gets no title.
  const SheetContext context(entry.metadata, std::max(rows, 1u), std::max(cols, 1u), page);
  if (rows == 0 || cols == 0) {
    warn_if_links_not_shown(entry.name, context, warnings);
    return;
  }
  const std::optional<uint32_t> header_row = fallback_header_row(entry, cells, rows);
  warn_if_heuristic_header_row(entry.name, page, header_row, warnings);
  emit_sheet_title(page, entry.name, sink, counter);

  // Cells and notes of cell-less positions, merged in (row, col) order; then put in table order.
  const size_t first_cell = sink.size();
  std::vector<types::CellPosition> positions;
  HiddenCells hidden;
  // positions gains an entry only when a primitive was added, so positions[i] belongs to
  // sink[first_cell + i], which is the pairing order_by_table receives.
  const auto emit = [&](types::CellPosition position, std::string text) {
    const size_t before = sink.size();
    hidden.note(emit_sheet_cell(context, position.first, position.second, std::move(text),
                                header_row, sink, counter),
                position.first, position.second);
    if (sink.size() > before)
      positions.push_back(position);
  };
  const auto& comments = entry.metadata.comments;
  auto note = comments.begin();
  for (const Cell& cell : cells) {
    const types::CellPosition position{cell.row, cell.col};
    // Comments before this cell's position have no cell and emit as notes with empty text; this
    // relies on the comments iterating in the same (row, column) order as the cells.
    for (; note != comments.end() && note->first < position; ++note)
      emit(note->first, std::string());
    // A comment at the cell's own position is passed over here, because emit_sheet_cell finds it
    // in the metadata and appends it to the value.
    if (note != comments.end() && note->first == position)
      ++note;
    emit(position, render_fallback_value(cell.value));
  }
  for (; note != comments.end(); ++note)
    emit(note->first, std::string());
  // Both warnings come after every cell, since the link warning reads which links the emitted
  // cells showed.
  warn_if_merges_hid_cells(entry.name, page, hidden, warnings);
  warn_if_links_not_shown(entry.name, context, warnings);
  order_by_table(context, std::span(sink).subspan(first_cell), positions);
}

}  // namespace kivo::formats::xlsx::sheets
