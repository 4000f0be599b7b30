/*
 * Detects a document's format from its bytes, and maps a file extension to a format; every stage
 * reads its rules from the registry rows in row order. detect_format tries the stages in a fixed
 * order. First, a row's exact leading bytes. Second, for a ZIP archive, the name of its entries.
 * Third, text markers and leading tags in the lower-cased sniffed prefix. Fourth, leading bytes
 * anywhere in a row's window. The first stage that matches wins, so "<html><p>%PDF-1.4" is HTML,
 * not PDF. When nothing matches, the error lists every row's format name.
 */
#include "api/format.hpp"

#include "api/format_registry.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/ascii_case.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <string>

namespace kivo::api::format {
namespace {

constexpr std::string_view kZipSignature("PK\x03\x04", 4);

std::string_view as_text(std::span<const std::byte> bytes) {
  // A view over the same bytes with no copy, so it is valid only while `bytes` is.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// "could not detect ... (expected PDF, DOCX, XLSX, or HTML)": every row's name.
DazError undetected() {
  const std::span<const FormatRow> rows = format_rows();
  std::string expected;
  for (size_t row_idx = 0; row_idx < rows.size(); ++row_idx) {
    if (row_idx > 0) {
      // Four rows give ", " before the second and third names and ", or " before the last: "PDF,
      // DOCX, XLSX, or HTML"; a single row gives only its name.
      expected += row_idx + 1 == rows.size() ? ", or " : ", ";
    }
    expected += model::to_string(rows[row_idx].format);
  }
  return DazError::unsupported_format("could not detect format from byte signature (expected " +
                                      expected + ")");
}

// "neither DOCX (word/) nor XLSX (xl/)": every row recognised by a ZIP entry.
std::string zip_layouts() {
  std::string layouts;
  for (const FormatRow& row : format_rows()) {
    if (row.signature.zip_entry_prefix.empty()) {
      continue;
    }
    layouts += layouts.empty() ? "neither " : " nor ";
    layouts +=
        model::to_string(row.format) + " (" + std::string(row.signature.zip_entry_prefix) + ")";
  }
  return layouts;
}

const FormatRow* row_for_entry(std::string_view entry_name) {
  for (const FormatRow& row : format_rows()) {
    const std::string_view prefix = row.signature.zip_entry_prefix;
    // The match is case-sensitive and the first row in registry order wins, so "Word/document.xml"
    // matches no row.
    if (!prefix.empty() && entry_name.starts_with(prefix)) {
      return &row;
    }
  }
  return nullptr;
}

Result<model::DocumentFormat> detect_zip_layout(std::span<const std::byte> bytes) {
  auto archive = formats::zip::ZipArchive::open(bytes);
  if (!archive.ok()) {
    return DazError::unsupported_format("ZIP signature present but archive is invalid: " +
                                        archive.error().description);
  }
  const auto& zip = archive.value();
  // Entries are scanned in archive order and the first one naming a layout decides, so an archive
  // listing word/ before xl/ is DOCX. Entries that cannot be opened raw or have no name are
  // skipped.
  for (uint64_t entry_idx = 0; entry_idx < zip.entry_count(); ++entry_idx) {
    if (!zip.can_open_raw(entry_idx)) {
      continue;
    }
    std::optional<std::string> name = zip.entry_name(entry_idx);
    if (!name) {
      continue;
    }
    if (const FormatRow* row = row_for_entry(*name)) {
      return row->format;
    }
  }
  return DazError::unsupported_format("ZIP archive present but " + zip_layouts() +
                                      " layout detected");
}

// The text after a UTF-8 byte-order mark, white space and any number of comments (markup pages
// often open with a licence or build comment longer than the sniffed prefix).
std::string_view past_leading_comments(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  // Each pass skips white space and then at most one comment; text that is all white space, or a
  // comment that is never closed, yields an empty view, which matches no marker or tag.
  while (true) {
    const size_t content = text.find_first_not_of(" \t\r\n\f");
    if (content == std::string_view::npos) {
      return {};
    }
    text.remove_prefix(content);
    if (!text.starts_with("<!--")) {
      return text;
    }
    // The search starts after "<!--" so that "<!-->" does not close itself: in "<!-->x-->" the end
    // is found at index 6.
    const size_t end = text.find("-->", 4);
    if (end == std::string_view::npos) {
      return {};
    }
    text.remove_prefix(end + 3);
  }
}

// True when the text starts with the tag: followed by white space, '>' or '/', or at its end.
bool starts_with_tag(std::string_view lowered, std::string_view tag) {
  if (!lowered.starts_with(tag)) {
    return false;
  }
  if (lowered.size() == tag.size()) {
    return true;
  }
  const char next = lowered[tag.size()];
  return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' ||
         next == '\n' || next == '\f';
}

std::optional<model::DocumentFormat> detect_by_markers(std::string_view text) {
  // Two passes, each limited to kTextSniffBytes: first the raw text, then the text past any
  // comments. A page whose tag lies beyond 2048 bytes of white space or comments is still found on
  // the second pass.
  for (const std::string_view from : {text, past_leading_comments(text)}) {
    const std::string lowered =
        model::ascii_lower(from.substr(0, std::min(from.size(), kTextSniffBytes)));
    for (const FormatRow& row : format_rows()) {
      for (std::string_view marker : row.signature.text_markers) {
        if (lowered.find(marker) != std::string::npos) {
          return row.format;
        }
      }
      for (std::string_view tag : row.signature.leading_tags) {
        if (starts_with_tag(lowered, tag)) {
          return row.format;
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<model::DocumentFormat> detect_in_leading_window(std::string_view text) {
  for (const FormatRow& row : format_rows()) {
    const Signature& signature = row.signature;
    if (signature.leading_window == 0 || signature.leading_bytes.empty()) {
      continue;
    }
    // The leading bytes must end within the window. With a window of 1024, 1019 spaces followed by
    // "%PDF-" end at byte 1024 and match, while 1020 spaces push the end to 1025 and miss.
    const std::string_view window = text.substr(0, std::min(text.size(), signature.leading_window));
    if (window.find(signature.leading_bytes) != std::string_view::npos) {
      return row.format;
    }
  }
  return std::nullopt;
}

// Full Unicode lower-casing of UTF-8 text.
std::string unicode_lower(std::string_view text) {
  std::string lowered;
  // Converts to UTF-16, lower-cases, and writes the result back as UTF-8.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace

Result<model::DocumentFormat> detect_format(std::span<const std::byte> bytes) {
  const std::string_view text = as_text(bytes);
  for (const FormatRow& row : format_rows()) {
    const std::string_view leading = row.signature.leading_bytes;
    if (!leading.empty() && text.starts_with(leading)) {
      return row.format;
    }
  }
  // Once the ZIP signature is seen, the archive check alone decides the result; an invalid archive
  // or an unknown layout returns its own error and never falls through to the text stages.
  if (text.starts_with(kZipSignature)) {
    return detect_zip_layout(bytes);
  }
  if (std::optional<model::DocumentFormat> marked = detect_by_markers(text)) {
    return *marked;
  }
  if (std::optional<model::DocumentFormat> windowed = detect_in_leading_window(text)) {
    return *windowed;
  }
  return undetected();
}

Result<model::DocumentFormat> format_from_extension(std::string_view extension) {
  // Lower-casing lets "PDF" or "HTM" find their rows. The lowered text is what appears in the
  // error, so an empty extension reports "'.'".
  const std::string lowered = unicode_lower(extension);
  if (std::optional<model::DocumentFormat> format = format_for_name(lowered)) {
    return *format;
  }
  return DazError::unsupported_format("unknown extension '." + lowered +
                                      "' (supported: " + known_names() + ")");
}

}  // namespace kivo::api::format
