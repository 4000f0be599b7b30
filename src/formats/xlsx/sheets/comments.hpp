#pragma once
// Cell notes of a worksheet: legacy comments (notes), threaded comments with their persons, rendered
// into one note text per cell. Never fails: problems become Warnings and the part is skipped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/sheets/package.hpp"
#include "formats/xlsx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// One comment as read from a comments or threaded-comments part.
struct ParsedComment {
  std::string text;                      // trimmed, never empty
  std::optional<std::string> author;     // legacy: author list entry; threaded: display name
  std::optional<std::string> parent_id;  // threaded replies only
  uint32_t row = 0;
  uint32_t col = 0;
};

// Replaces metadata.comments with the notes of the sheet's comment parts (named in
// `relationships`, read from the worksheet's relationships part; its parse error is warned of). A
// thread replaces a legacy note of the same cell; of two legacy notes on one cell the first wins.
void enrich_sheet_comments(zip::ZipArchive& archive, std::string_view sheet_name,
                           std::string_view sheet_path,
                           const XmlResult<SheetRelationships>& relationships,
                           types::SheetNativeMetadata& metadata, uint32_t sheet_index,
                           std::vector<model::Warning>& warnings);

// "{author}: {text}", or the text alone for no author, an empty one or a placeholder name
// ("Excel", "Author", "Windows User", ...).
std::string render_comment(const ParsedComment& comment);

}  // namespace kivo::formats::xlsx::sheets
