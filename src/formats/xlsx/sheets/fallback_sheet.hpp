#pragma once
// Emission of a sheet read through the fallback workbook reader: the same title and cell
// primitives as the streaming reader, each cell at its absolute sheet position.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/xlsx/fallback/workbook_reader.hpp"
#include "formats/xlsx/sheets/plan.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// The display text of a typed value: floats without exponent (whole values as integers), "true" /
// "false", "#ERR:" and the error's name, strings unchanged.
std::string render_fallback_value(const fallback::CellValue& value);

// Reads and emits one sheet. An unreadable sheet gives the warning "Failed to read sheet '{sheet}':
// {error}" and nothing else, not even its title.
void process_sheet_with_workbook(fallback::Workbook& workbook, const SheetProcessingEntry& entry,
                                 uint32_t page, std::vector<model::Primitive>& sink,
                                 std::vector<model::Warning>& warnings, uint64_t& counter);

}  // namespace kivo::formats::xlsx::sheets
