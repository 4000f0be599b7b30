/*
 * Turns format tags and document metadata into display text and streams that text.
 */
#include "model/metadata.hpp"

#include <ostream>

#include "model/str_cat.hpp"

namespace kivo::model {

std::string to_string(const DocumentFormat& format) {
  switch (format.kind) {
    case FormatKind::Pdf: return "PDF";
    case FormatKind::Docx: return "DOCX";
    case FormatKind::Xlsx: return "XLSX";
    case FormatKind::Html: return "HTML";
    // Other, and any tag value not listed above, falls through to the numbered "Other(" id ")"
    // text below.
    case FormatKind::Other: break;
  }
  return str_cat("Other(", std::to_string(format.other_id), ")");
}

// Same mapping as to_string but with mixed-case names; only the Other text is shared.
std::string debug_string(const DocumentFormat& format) {
  switch (format.kind) {
    case FormatKind::Pdf: return "Pdf";
    case FormatKind::Docx: return "Docx";
    case FormatKind::Xlsx: return "Xlsx";
    case FormatKind::Html: return "Html";
    case FormatKind::Other: break;
  }
  return str_cat("Other(", std::to_string(format.other_id), ")");
}

// Only format, page count, size and the encrypted flag are printed; title, page dimensions,
// pagination and the extraction permission are left out. For example, Other id 7 with 3 pages and
// 0 bytes gives "Other(7) (3 pages, 0 bytes)".
std::string to_string(const DocumentMetadata& metadata) {
  std::string out = to_string(metadata.format);
  out += " (";
  out += std::to_string(metadata.page_count);
  out += " pages, ";
  out += std::to_string(metadata.file_size);
  out += " bytes";
  if (metadata.encrypted)
    out += ", encrypted";
  out += ')';
  return out;
}

std::ostream& operator<<(std::ostream& os, const DocumentFormat& format) {
  return os << to_string(format);
}
std::ostream& operator<<(std::ostream& os, const DocumentMetadata& metadata) {
  return os << to_string(metadata);
}

}  // namespace kivo::model
