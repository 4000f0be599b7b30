#pragma once
// Access to a workbook package: parts read out of the ZIP archive, relationship parts, the sheet list
// of xl/workbook.xml. A missing or unreadable part gives a Warning and no bytes; an ill-formed XML
// part gives the parser's error text for the caller to report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "formats/opc/part_names.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

using opc::resolve_relationship_target;

// One sheet listed in xl/workbook.xml.
struct SheetDescriptor {
  std::string name;
  std::string relationship_id;  // a relationship of xl/_rels/workbook.xml.rels

  bool operator==(const SheetDescriptor&) const = default;
};

// Relationship id -> Target exactly as written (after XML unescaping).
using RelationshipTargets = std::unordered_map<std::string, std::string>;

// A parsed value, or the XML parser's description of why the part is not well-formed.
template <typename T>
using XmlResult = std::variant<T, std::string>;

// The part's bytes. A missing or unopenable part warns "Worksheet XML part missing: {path}"
// (MissingPart); a failing read warns "Failed to read ZIP part '{path}': {error}" (PartialExtraction).
// Both warnings carry `page`.
std::optional<std::vector<std::byte>> read_zip_entry_raw(zip::ZipArchive& archive,
                                                         std::string_view path,
                                                         std::optional<uint32_t> page,
                                                         std::vector<model::Warning>& warnings);
// As read_zip_entry_raw, but a missing or unopenable part gives none without a warning.
std::optional<std::vector<std::byte>> read_zip_entry_optional(
    zip::ZipArchive& archive, std::string_view path, std::optional<uint32_t> page,
    std::vector<model::Warning>& warnings);

// The relationships of a .rels part whose Type ends with `type_suffix` (every one without a
// suffix) and that have both Id and Target; a later Id replaces an earlier one.
XmlResult<RelationshipTargets> parse_relationship_targets(
    std::span<const std::byte> xml, std::optional<std::string_view> type_suffix);

// Like parse_relationship_targets, but in document order (first occurrence of an Id).
XmlResult<std::vector<std::pair<std::string, std::string>>> parse_relationship_list(
    std::span<const std::byte> xml, std::optional<std::string_view> type_suffix);

// The relationships of a worksheet's .rels part that its reader follows, from one reading of the
// part (a sheet may hold hundreds of thousands of hyperlink relationships): tables and hyperlinks
// as parse_relationship_targets gives them, legacy and threaded comments as
// parse_relationship_list does.
struct SheetRelationships {
  RelationshipTargets tables;                                 // Type ending "table"
  RelationshipTargets hyperlinks;                             // "hyperlink"
  std::vector<std::pair<std::string, std::string>> comments;  // "comments"
  std::vector<std::pair<std::string, std::string>> threaded;  // "threadedComment"
};
XmlResult<SheetRelationships> parse_sheet_relationships(std::span<const std::byte> xml);

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels".
inline std::string relationships_path_for_part(std::string_view part) {
  return opc::relationship_part_path(part);
}

// Every `sheet` element with both a name and an id attribute (any prefix), in document order,
// hidden sheets included.
XmlResult<std::vector<SheetDescriptor>> parse_workbook_sheet_descriptors(
    std::span<const std::byte> xml);

// For a workbook part that lists no sheet: one sheet per worksheet part the package holds
// (xl/worksheets/NAME.xml), named NAME, ordered by the number in NAME and then by NAME, each with a
// relationship id of its own entered into `targets`.
std::vector<SheetDescriptor> unlisted_worksheets(const zip::ZipArchive& archive,
                                                 RelationshipTargets& targets);

// The bytes as a string view (no copy).
inline std::string_view as_text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace kivo::formats::xlsx::sheets
