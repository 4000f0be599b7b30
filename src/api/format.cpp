#include "api/format.hpp"

#include "formats/zip/zip_archive.hpp"
#include "model/ascii_case.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <string>

namespace kivo::api::format {
namespace {

constexpr size_t kHtmlSniffBytes = 2048;

std::string_view as_text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

DazError undetected() {
  return DazError::unsupported_format(
      "could not detect format from byte signature (expected PDF, DOCX, XLSX, or HTML)");
}

Result<model::DocumentFormat> detect_zip_layout(std::span<const std::byte> bytes) {
  auto archive = formats::zip::ZipArchive::open(bytes);
  if (!archive.ok()) {
    return DazError::unsupported_format("ZIP signature present but archive is invalid: " +
                                        archive.error().description);
  }
  const auto& zip = archive.value();
  for (uint64_t entry_idx = 0; entry_idx < zip.entry_count(); ++entry_idx) {
    if (!zip.can_open_raw(entry_idx)) {
      continue;
    }
    std::optional<std::string> name = zip.entry_name(entry_idx);
    if (!name) {
      continue;
    }
    if (name->starts_with("word/")) {
      return model::DocumentFormat::Docx;
    }
    if (name->starts_with("xl/")) {
      return model::DocumentFormat::Xlsx;
    }
  }
  return DazError::unsupported_format(
      "ZIP archive present but neither DOCX (word/) nor XLSX (xl/) layout detected");
}

// Full Unicode lower-casing of UTF-8 text.
std::string unicode_lower(std::string_view text) {
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace

Result<model::DocumentFormat> detect_format(std::span<const std::byte> bytes) {
  const std::string_view text = as_text(bytes);
  if (text.size() >= 5 && text.starts_with("%PDF-")) {
    return model::DocumentFormat::Pdf;
  }
  if (text.empty()) {
    return undetected();
  }
  if (text.starts_with(std::string_view("PK\x03\x04", 4))) {
    return detect_zip_layout(bytes);
  }
  const std::string lowered =
      model::ascii_lower(text.substr(0, std::min(text.size(), kHtmlSniffBytes)));
  if (lowered.find("<!doctype html") != std::string::npos ||
      lowered.find("<html") != std::string::npos) {
    return model::DocumentFormat::Html;
  }
  return undetected();
}

Result<model::DocumentFormat> format_from_extension(std::string_view extension) {
  const std::string lowered = unicode_lower(extension);
  if (lowered == "pdf")
    return model::DocumentFormat::Pdf;
  if (lowered == "docx" || lowered == "docm")
    return model::DocumentFormat::Docx;
  if (lowered == "xlsx" || lowered == "xls")
    return model::DocumentFormat::Xlsx;
  if (lowered == "html" || lowered == "htm")
    return model::DocumentFormat::Html;
  return DazError::unsupported_format("unknown extension '." + lowered +
                                      "' (supported: pdf, docx, xlsx, html)");
}

}  // namespace kivo::api::format
