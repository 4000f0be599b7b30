#include "api/format_registry.hpp"

#include "formats/docx/docx_decoder.hpp"
#include "formats/html/html_decoder.hpp"
#include "formats/pdf/pdf_decoder.hpp"
#include "formats/xlsx/xlsx_decoder.hpp"

#include <algorithm>

namespace kivo::api::format {
namespace {

// Readers hold no per-document state: one instance of each serves every document and thread.
const formats::pdf::PdfDecoder kPdfDecoder;
const formats::docx::DocxDecoder kDocxDecoder;
const formats::xlsx::XlsxDecoder kXlsxDecoder;
const formats::html::HtmlDecoder kHtmlDecoder;

constexpr std::string_view kPdfExtensions[] = {"pdf"};
constexpr std::string_view kDocxExtensions[] = {"docx", "docm"};
constexpr std::string_view kXlsxExtensions[] = {"xlsx", "xls"};
constexpr std::string_view kHtmlExtensions[] = {"html", "htm"};
constexpr std::string_view kHtmlMarkers[] = {"<!doctype html", "<html"};
// Elements only HTML opens a document with (pages often leave out the html and head tags).
constexpr std::string_view kHtmlLeadingTags[] = {"<head",  "<body",  "<script", "<meta",
                                                 "<title", "<style", "<link"};

// One row per format, in detection order.
const FormatRow kRows[] = {
    {.format = model::DocumentFormat::Pdf,
     .extensions = kPdfExtensions,
     // PDF readers accept the header anywhere in the first 1024 bytes; real files carry junk, a
     // BOM or blank lines before it.
     .signature = {.leading_bytes = "%PDF-", .leading_window = 1024},
     .decoder = &kPdfDecoder,
     .renderer = PageRenderer::SpatialFromBytes},
    {.format = model::DocumentFormat::Docx,
     .extensions = kDocxExtensions,
     .signature = {.zip_entry_prefix = "word/"},
     .decoder = &kDocxDecoder,
     .renderer = PageRenderer::PrimitivePages},
    {.format = model::DocumentFormat::Xlsx,
     .extensions = kXlsxExtensions,
     .signature = {.zip_entry_prefix = "xl/"},
     .decoder = &kXlsxDecoder,
     .renderer = PageRenderer::PrimitivePages},
    {.format = model::DocumentFormat::Html,
     .extensions = kHtmlExtensions,
     .signature = {.text_markers = kHtmlMarkers, .leading_tags = kHtmlLeadingTags},
     .decoder = &kHtmlDecoder,
     .renderer = PageRenderer::TreePage},
};

}  // namespace

std::span<const FormatRow> format_rows() {
  return kRows;
}

const FormatRow* row_for(model::DocumentFormat format) {
  for (const FormatRow& row : kRows) {
    if (row.format == format) {
      return &row;
    }
  }
  return nullptr;
}

std::optional<model::DocumentFormat> format_for_name(std::string_view name) {
  for (const FormatRow& row : kRows) {
    if (std::ranges::find(row.extensions, name) != row.extensions.end()) {
      return row.format;
    }
  }
  return std::nullopt;
}

std::string known_names() {
  std::string names;
  for (const FormatRow& row : kRows) {
    if (!names.empty()) {
      names += ", ";
    }
    names += row.extensions.front();
  }
  return names;
}

}  // namespace kivo::api::format
