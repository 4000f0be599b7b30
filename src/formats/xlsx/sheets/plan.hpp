#pragma once
// The sheet processing plan: everything a workbook decides before any cell is read (sheet list,
// date system, cell-style number formats) and, per sheet, its worksheet part, native metadata and
// whether the streaming reader can read it. Building it never fails: problems are Warnings and a
// smaller plan.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/xlsx/types.hpp"
#include "formats/xlsx/workbook_support.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// One sheet of the workbook; its position in the plan is its page index.
struct SheetProcessingEntry {
  std::string name;
  types::SheetNativeMetadata metadata;        // empty unless the worksheet part was read
  std::optional<std::string> worksheet_path;  // none when the relationship did not resolve
  bool needs_workbook = true;                 // false only when every cell type can be streamed
  bool needs_shared_strings = false;          // the worksheet has shared-string cells
  // The worksheet part as read for the plan, kept for the streaming reader only when this is the
  // last sheet and the first that can stream, so that the plan never holds more than one
  // worksheet's bytes; every other streaming sheet is read again from the archive. The sheet loop
  // releases it after the sheet.
  std::optional<std::vector<std::byte>> worksheet_bytes{};
  // The index of the earlier sheet whose worksheet part this sheet names too: the part is read
  // once, for that sheet, and this one shows its title alone.
  std::optional<uint32_t> same_part_as{};
};

struct SheetProcessingPlan {
  std::vector<SheetProcessingEntry> entries;  // sheet order of xl/workbook.xml
  workbook_support::WorkbookStyleProfile styles;
  bool date1904 = false;  // dates count from 1904
};

// Reads the workbook part, its relationships, the styles and every worksheet's metadata. A
// worksheet part named by several sheets is read for the first of them only, with one warning.
SheetProcessingPlan build_sheet_processing_plan(std::span<const std::byte> bytes,
                                                std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::xlsx::sheets
