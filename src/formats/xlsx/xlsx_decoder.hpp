#pragma once
// The XLSX reader (XLSX and XLSM workbooks): one page per sheet, with the sheet name as a heading
// and every cell with content or a note placed on the sheet's grid, carrying table, header and link
// hints from the workbook's own markup.

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/result.hpp"
#include "model/decoder.hpp"

namespace kivo::formats::xlsx {

class XlsxDecoder final : public model::FormatDecoder {
 public:
  std::string_view name() const noexcept override { return "XLSX"; }
  // "xlsx", "xlsm".
  std::span<const std::string_view> supported_extensions() const noexcept override;
  // One page per sheet of xl/workbook.xml (at least one); reads nothing else. Errors:
  // UnsupportedFormat "Not a valid XLSX ZIP: ..." and "Not a valid XLSX: ..." (workbook part
  // missing or not well-formed).
  Result<model::DocumentMetadata> metadata(std::span<const std::byte> bytes) const override;
  // Every sheet's primitives and the reader's warnings; no images.
  Result<model::DecodeResult> decode(std::vector<std::byte> bytes) const override;
  // The same decode on the caller's bytes, without copying them.
  Result<model::DecodeResult> decode_borrowed(std::span<const std::byte> bytes) const override;
  // The decode with each primitive handed to `receiver` as it is emitted (see PrimitiveReceiver).
  Result<model::DecodeResult> decode_passing_on(std::span<const std::byte> bytes,
                                                model::PrimitiveReceiver& receiver) const override;
  bool passes_on_as_emitted() const noexcept override { return true; }
};

namespace sheets {
// Number of `sheet` elements with a name and an id in xl/workbook.xml. Errors: UnsupportedFormat
// "Not a valid XLSX ZIP: ...", MissingPart "xl/workbook.xml", Decode "xlsx workbook inspection".
Result<uint32_t> inspect_workbook_sheet_count(std::span<const std::byte> bytes);
}  // namespace sheets

}  // namespace kivo::formats::xlsx
