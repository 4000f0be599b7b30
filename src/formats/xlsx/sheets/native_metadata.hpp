#pragma once
// What a worksheet says about its own layout: merged ranges, native tables, hyperlinks (from the
// worksheet part and its relationships) and cell notes. Never fails: every problem is a Warning
// carrying the sheet index as page, and what was gathered before it stays.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/xlsx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

struct SheetValueMode;

// The sheet's merged ranges, tables and hyperlinks (each sorted) and its comments. With
// `value_mode`, the same pass over the worksheet also decides it, as determine_sheet_value_mode
// would.
types::SheetNativeMetadata parse_sheet_native_metadata(
    zip::ZipArchive& archive, std::string_view sheet_name, std::string_view sheet_path,
    std::span<const std::byte> sheet_xml, uint32_t sheet_index,
    std::vector<model::Warning>& warnings, SheetValueMode* value_mode = nullptr);

// The first `table` element of a table part; none (with a warning) when it has no usable ref.
std::optional<types::SheetNativeTable> parse_table_xml(std::span<const std::byte> table_xml,
                                                       std::string_view sheet_name,
                                                       uint32_t sheet_index,
                                                       std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::xlsx::sheets
