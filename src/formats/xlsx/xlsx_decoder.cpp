/*
 * Implements the XLSX decoder on top of the sheet-processing code. metadata reports a
 * password-protected package as encrypted without opening it. Otherwise it counts sheets through
 * inspect_workbook_sheet_count, which opens the ZIP and parses the sheet list of xl/workbook.xml;
 * when that list is empty, it counts the worksheet parts the package holds. All three decode entry
 * points run sheets::process_sheets, fold repeated warnings and build the metadata from the number
 * of sheets processed; they differ only in where primitives go.
 */
#include "formats/xlsx/xlsx_decoder.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include "formats/opc/encrypted_package.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xlsx/sheets/sheet_loop.hpp"
#include "model/repeated_warnings.hpp"

namespace kivo::formats::xlsx {

namespace {

constexpr std::array<std::string_view, 2> kExtensions = {"xlsx", "xlsm"};

model::DocumentMetadata workbook_metadata(uint64_t file_size, uint32_t sheet_count) {
  model::DocumentMetadata metadata;
  metadata.format = model::DocumentFormat::Xlsx;
  metadata.file_size = file_size;
  // A workbook with no sheets still reports one page: sheet_count 0 gives max(0, 1) = 1.
  metadata.page_count = std::max(sheet_count, 1u);
  metadata.pagination = model::PaginationProvenance{model::ValueOrigin::Observed,
                                                    model::PaginationBasis::WorkbookSheets};
  metadata.encrypted = false;
  metadata.text_extraction_allowed = true;
  return metadata;
}

}  // namespace

Result<uint32_t> sheets::inspect_workbook_sheet_count(std::span<const std::byte> bytes) {
  zip::ZipResult<zip::ZipArchive> opened = zip::ZipArchive::open(bytes);
  if (!opened.ok())
    return DazError::unsupported_format("Not a valid XLSX ZIP: " + opened.error().description);
  // Warnings from reading the part are collected here and then dropped; inspection reports only
  // errors.
  std::vector<model::Warning> scratch;
  const auto workbook =
      read_zip_entry_raw(opened.value(), "xl/workbook.xml", std::nullopt, scratch);
  if (!workbook)
    return DazError::missing_part("xl/workbook.xml");
  auto descriptors = parse_workbook_sheet_descriptors(*workbook);
  if (const std::string* error = std::get_if<std::string>(&descriptors))
    return DazError::decode("xlsx workbook inspection",
                            "Failed to parse xl/workbook.xml: " + *error);
  const size_t listed = std::get<std::vector<SheetDescriptor>>(descriptors).size();
  // An empty sheet list is counted the way decoding reads it, from the worksheet parts the package
  // holds (e.g. 3 for sheet1, sheet2 and sheet10); the relationship targets are not needed here.
  if (listed == 0) {
    sheets::RelationshipTargets unused;
    return static_cast<uint32_t>(unlisted_worksheets(opened.value(), unused).size());
  }
  return static_cast<uint32_t>(listed);
}

std::span<const std::string_view> XlsxDecoder::supported_extensions() const noexcept {
  return kExtensions;
}

Result<model::DocumentMetadata> XlsxDecoder::metadata(std::span<const std::byte> bytes) const {
  if (opc::is_encrypted_package(bytes)) {
    // A password-protected workbook: reported as encrypted, as for a PDF, so the caller knows
    // that a password is what is missing.
    model::DocumentMetadata metadata = workbook_metadata(bytes.size(), 1);
    metadata.encrypted = true;
    metadata.text_extraction_allowed = false;
    return metadata;
  }
  Result<uint32_t> count = sheets::inspect_workbook_sheet_count(bytes);
  if (!count) {
    const DazError& error = count.error();
    // An UnsupportedFormat error passes through as is. Any other error is rewrapped as
    // UnsupportedFormat with its full message, e.g. "Not a valid XLSX: Missing required part:
    // xl/workbook.xml".
    if (error.get_if<DazError::UnsupportedFormat>() != nullptr)
      return error;
    return DazError::unsupported_format("Not a valid XLSX: " + error.message());
  }
  return workbook_metadata(bytes.size(), *count);
}

Result<model::DecodeResult> XlsxDecoder::decode(std::vector<std::byte> bytes) const {
  // Runs the borrowed decode on the owned vector, which lives until the call returns.
  return decode_borrowed(bytes);
}

Result<model::DecodeResult> XlsxDecoder::decode_passing_on(
    std::span<const std::byte> bytes, model::PrimitiveReceiver& receiver) const {
  model::DecodeResult result;
  // Primitives go straight to the receiver, so result.primitives stays empty; warnings and
  // metadata are built exactly as in decode_borrowed.
  Result<uint32_t> processed = sheets::process_sheets(bytes, receiver, result.warnings);
  if (!processed)
    return std::move(processed).error();
  model::fold_repeated_warnings(result.warnings, model::kRepeatedWarningElements);
  result.metadata = workbook_metadata(bytes.size(), *processed);
  return result;
}

Result<model::DecodeResult> XlsxDecoder::decode_borrowed(std::span<const std::byte> bytes) const {
  model::DecodeResult result;
  Result<uint32_t> processed = sheets::process_sheets(bytes, result.primitives, result.warnings);
  if (!processed)
    return std::move(processed).error();
  model::fold_repeated_warnings(result.warnings, model::kRepeatedWarningElements);
  result.metadata = workbook_metadata(bytes.size(), *processed);
  return result;
}

}  // namespace kivo::formats::xlsx
