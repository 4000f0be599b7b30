#pragma once
// A small workbook reader for the sheets the streaming reader cannot take (unknown cell types,
// ill-formed worksheets): it opens the package, lists the sheets and reads a sheet's used cells as
// typed values at their absolute sheet positions. It salvages what it can: an ill-formed worksheet
// gives the cells before the damage, a malformed cell reference or a cell outside the spreadsheet
// limits is skipped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/zip/zip_archive.hpp"

namespace kivo::formats::xlsx::fallback {

// One typed cell value.
struct CellValue {
  enum class Kind : uint8_t { Empty, Float, String, Bool, IsoDateTime, Error };
  Kind kind = Kind::Empty;
  double number = 0;   // Float
  bool flag = false;   // Bool
  std::string text{};  // String, IsoDateTime; Error: the error's name ("Div0", "NA", ...)

  bool operator==(const CellValue&) const = default;
};

struct Cell {
  uint32_t row = 0;
  uint32_t col = 0;
  CellValue value{};

  bool operator==(const Cell&) const = default;
};

// The used cells of a sheet (no Empty values), sorted by (row, col), one per position.
struct SheetCells {
  std::vector<Cell> cells;
  uint64_t cells_outside_limits = 0;      // cell elements past the spreadsheet limits, skipped
  uint64_t cells_with_bad_reference = 0;  // cells with a value whose "r" is malformed, skipped
};

class Workbook {
 public:
  // Opens the package. Fails (with a description) when the bytes are not a ZIP archive, or
  // xl/workbook.xml is missing or not well-formed. Borrows `bytes` for the workbook's life.
  static std::variant<Workbook, std::string> open(std::span<const std::byte> bytes);

  // Sheet names of xl/workbook.xml in order, hidden sheets included.
  const std::vector<std::string>& sheet_names() const { return names_; }

  // The used cells of the named sheet, or why it cannot be read (unknown sheet, no worksheet
  // part, unreadable part).
  std::variant<SheetCells, std::string> read_sheet(std::string_view name);

 private:
  Workbook(zip::ZipArchive archive) : archive_(std::move(archive)) {}
  const std::vector<std::string>& shared_strings();

  zip::ZipArchive archive_;
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> paths_;  // worksheet part of each sheet
  std::optional<std::vector<std::string>> shared_strings_;
};

}  // namespace kivo::formats::xlsx::fallback
