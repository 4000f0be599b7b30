#pragma once
// Document facts a reader's metadata operation gives without decoding content.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/geometry.hpp"
#include "model/provenance.hpp"

namespace kivo::model {

// Variant tag of DocumentFormat, for switch statements.
enum class FormatKind : std::uint8_t { Pdf, Docx, Xlsx, Html, Other };

// The document format: Pdf, Docx, Xlsx, Html, or Other carrying a numeric format id.
// Compare with the constants: `format == DocumentFormat::Pdf`; build Other with DocumentFormat::other(id).
struct DocumentFormat {
  FormatKind kind = FormatKind::Pdf;
  std::uint32_t other_id = 0;  // the id of Other; 0 for the named formats

  static const DocumentFormat Pdf;
  static const DocumentFormat Docx;
  static const DocumentFormat Xlsx;
  static const DocumentFormat Html;
  [[nodiscard]] static constexpr DocumentFormat other(std::uint32_t id) noexcept {
    return {FormatKind::Other, id};
  }

  bool operator==(const DocumentFormat&) const = default;
};
inline constexpr DocumentFormat DocumentFormat::Pdf{FormatKind::Pdf, 0};
inline constexpr DocumentFormat DocumentFormat::Docx{FormatKind::Docx, 0};
inline constexpr DocumentFormat DocumentFormat::Xlsx{FormatKind::Xlsx, 0};
inline constexpr DocumentFormat DocumentFormat::Html{FormatKind::Html, 0};

// What a reader's metadata operation returns.
struct DocumentMetadata {
  std::vector<PageDimensions>
      page_dimensions{};  // one per page where the reader knows page geometry; else empty
  std::optional<std::string> title{};
  DocumentFormat format{};
  std::uint64_t file_size = 0;  // input size in bytes
  std::uint32_t page_count = 0;
  PaginationProvenance pagination{};
  bool encrypted = false;
  bool text_extraction_allowed =
      true;  // opening refuses an encrypted document without this permission

  bool operator==(const DocumentMetadata&) const = default;
};

// "PDF", "DOCX", "XLSX", "HTML", "Other(" id ")".
[[nodiscard]] std::string to_string(const DocumentFormat& format);
// "Pdf", "Docx", "Xlsx", "Html", "Other(" id ")".
[[nodiscard]] std::string debug_string(const DocumentFormat& format);
// Format text " (" pages " pages, " size " bytes" [", encrypted"] ")", e.g. PDF (12 pages, 900 bytes, encrypted).
[[nodiscard]] std::string to_string(const DocumentMetadata& metadata);

std::ostream& operator<<(std::ostream& os, const DocumentFormat& format);
std::ostream& operator<<(std::ostream& os, const DocumentMetadata& metadata);

}  // namespace kivo::model
