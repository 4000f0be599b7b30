#pragma once
// Format detection from a document's leading bytes, and the file-extension fallback.

#include "model/result.hpp"
#include "model/metadata.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace kivo::api::format {

// PDF by "%PDF-", DOCX/XLSX by the first "word/" or "xl/" entry of a ZIP archive, HTML by a doctype or
// <html tag in the first 2048 bytes. Reads no ZIP entry data. Errors: UnsupportedFormat.
Result<model::DocumentFormat> detect_format(std::span<const std::byte> bytes);

// Maps an extension without its dot ("PDF", "docm", "htm", ...). Errors: UnsupportedFormat.
Result<model::DocumentFormat> format_from_extension(std::string_view extension);

}  // namespace kivo::api::format
