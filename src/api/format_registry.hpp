#pragma once
// The format registry: one row per document format the library knows. Detection by signature,
// the extension and hint names, the reader and the per-page renderer all come from these rows.
//
// Adding a format: write its reader in its own folder (formats/<name>/, a FormatDecoder, with a
// CMakeLists.txt of one kivo_library(... READER) call and a row in scripts/check_includes.py),
// then add one row to kRows in format_registry.cpp naming its DocumentFormat, extensions,
// signature, reader and renderer. A row whose reader is still null is known (detected, mapped from its extension)
// but refused at open with "<FORMAT> documents are not supported yet".

#include "model/decoder.hpp"
#include "model/metadata.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivo::api::format {

// How a format's bytes are recognised. Detection tries every row's `leading_bytes` first (in row
// order), then, for a ZIP archive, the first entry (in archive order) whose name starts with some
// row's `zip_entry_prefix`, then every row's `text_markers` in the ASCII-lower-cased first
// kTextSniffBytes bytes, then every row's `leading_bytes` anywhere in its `leading_window`.
struct Signature {
  std::string_view leading_bytes{};  // the document starts with these
  // When not 0, the leading bytes may also stand after other bytes, as long as they end within
  // the first this many bytes (readers of the format accept junk or a BOM before them).
  size_t leading_window = 0;
  std::string_view zip_entry_prefix{};               // a ZIP entry name starts with this
  std::span<const std::string_view> text_markers{};  // lower case; any one found is enough
  // Lower case; the text (after a byte-order mark, white space and comments) starts with one.
  std::span<const std::string_view> leading_tags{};
};

inline constexpr size_t kTextSniffBytes = 2048;

// Which renderer makes a format's per-page text and Markdown.
enum class PageRenderer {
  SpatialFromBytes,  // laid out again from the document's bytes (page geometry known)
  PrimitivePages,    // the decoded primitives of each page laid out on their own
  TreePage,          // one page: the structure engine's tree rendered as text
};

struct FormatRow {
  model::DocumentFormat format{};
  // Lower case, without dots; the first is the format's name in messages ("pdf"). The same names
  // serve as the extension fallback of a path and the Python format hint.
  std::span<const std::string_view> extensions{};
  Signature signature{};
  const model::FormatDecoder* decoder = nullptr;  // static storage; null: not supported yet
  PageRenderer renderer = PageRenderer::TreePage;
};

// Every row, in detection order.
std::span<const FormatRow> format_rows();

// The row of `format`, or null for a format no row names (Other).
const FormatRow* row_for(model::DocumentFormat format);

// The format whose row lists `name` (already lower case) among its extensions.
std::optional<model::DocumentFormat> format_for_name(std::string_view name);

// The first extension of every row, joined by ", ": "pdf, docx, xlsx, html".
std::string known_names();

}  // namespace kivo::api::format
