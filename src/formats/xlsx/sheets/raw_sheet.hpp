#pragma once
// The streaming worksheet reader: one pass over a worksheet turns every cell element into a text
// primitive (through the cell emission of emit.hpp); the grid size and the guessed header row,
// known only at the end, are applied to the sheet's primitives afterwards.
// Cells lie at their sheet positions; a cell outside the SpreadsheetML limits is skipped with a
// Warning, and nothing is sized by the largest row or column number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.hpp"
#include "model/repeated_warnings.hpp"
#include "formats/xlsx/sheets/plan.hpp"
#include "formats/xlsx/types.hpp"
#include "formats/xlsx/workbook_support.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/decoder.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// What the sheet loop hands the streaming reader for one sheet. Every reference is borrowed from
// the loop, which outlives the call.
struct RawCellContext {
  const std::vector<std::string>& shared_strings;  // empty when the workbook has none
  const workbook_support::WorkbookStyleProfile& styles;
  bool date1904 = false;
  std::vector<model::Warning>& warnings;  // appended to
  uint64_t& counter;                      // emission order, advanced per primitive
  uint32_t page = 0;                      // the sheet's position in the workbook
  // The warnings of single cells while the sheet is read; they go to `warnings`, each once with
  // the number of cells that gave it, when its cells have been read.
  model::RepeatedWarnings cell_warnings{};
};

// What the streaming reader learns of a sheet's extent: the grid (cells and notes inside the sheet
// limits) and the guessed header row.
struct RawSheetProfile {
  uint32_t rows = 0;
  uint32_t cols = 0;
  std::optional<uint32_t> header_row;  // row 0 when the first row holds only string cells
  uint64_t cells = 0;                  // cell elements inside the limits
  uint64_t cells_outside_limits = 0;
};

// The display text of the cell whose start tag `tokenizer` has just returned, given the tag's type
// and style attributes; afterwards the tokenizer stands after the cell's end tag. Values and inline
// strings are trimmed once, as a whole; the cell's warnings go to context.cell_warnings. Errors:
// Decode "xlsx raw sheet cell".
Result<std::string> read_raw_cell_content(xml::XmlTokenizer& tokenizer,
                                          std::optional<std::string_view> type,
                                          std::optional<uint32_t> style, RawCellContext& context,
                                          std::string_view sheet_name);

// Reads one sheet into `sink`, from the entry's kept worksheet bytes or else from the archive. Errors: MissingPart (no worksheet path, unreadable part), and the
// Decode errors of the two passes; the caller then discards what went to `sink`.
Result<void> process_sheet_raw(zip::ZipArchive& archive, const SheetProcessingEntry& entry,
                               RawCellContext& context, std::vector<model::Primitive>& sink);

// process_sheet_raw handing each primitive to `receiver` as soon as it is final (the title and
// most cells at once; the cells of row 0 once the header guess is settled), boxes before they are
// scaled to the grid. On an error the receiver is rolled back to where the sheet began.
Result<void> process_sheet_raw(zip::ZipArchive& archive, const SheetProcessingEntry& entry,
                               RawCellContext& context, model::PrimitiveReceiver& receiver);

}  // namespace kivo::formats::xlsx::sheets
