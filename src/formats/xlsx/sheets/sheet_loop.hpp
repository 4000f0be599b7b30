#pragma once
// The body of an XLSX decode: the plan, then every sheet in workbook order, one page each, through
// the streaming reader where the plan allows it and the fallback workbook reader otherwise.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/result.hpp"
#include "model/decoder.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// Reads every sheet into `primitives` and `warnings`; gives the number of sheets (pages). A sheet
// that neither reader can read is skipped with a Warning. Errors: UnsupportedFormat "Not a valid
// XLSX: ..." when the plan needs the fallback reader and it cannot open the workbook, "Not a valid
// XLSX ZIP: ..." when the archive cannot be opened.
Result<uint32_t> process_sheets(std::span<const std::byte> bytes,
                                std::vector<model::Primitive>& primitives,
                                std::vector<model::Warning>& warnings);

// process_sheets handing every primitive to `receiver` as it is emitted instead of keeping it.
Result<uint32_t> process_sheets(std::span<const std::byte> bytes,
                                model::PrimitiveReceiver& receiver,
                                std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::xlsx::sheets
