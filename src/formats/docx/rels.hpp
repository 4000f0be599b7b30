#pragma once
// Package facts of a WordprocessingML document: part bytes, relationship parts, the image payloads
// they name, the page count of docProps/app.xml and the page-break evidence of the main part. Damage
// never stops these readers: it gives an empty or partial result, a Warning and maybe a counter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.hpp"
#include "formats/docx/types.hpp"
#include "formats/opc/part_names.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::rels {

// The entry's bytes. A missing or unopenable entry gives DazError::MissingPart (the entry name); a
// failing read, the decompression budget included, gives DazError::Io with the reader's description.
Result<std::vector<std::byte>> read_zip_entry(zip::ZipArchive& archive, std::string_view name);

// Part names are shared with the other OOXML reader: see formats/opc/part_names.hpp.
using opc::relationship_part_path;
using opc::resolve_relationship_target;

// Reads one relationship part. A missing part warns only when `warn_when_missing`; a part that is not
// well-formed warns, counts, and keeps the relationships read before the error.
types::RelationshipMap parse_rels(zip::ZipArchive& archive, std::string_view rels_path,
                                  std::vector<model::Warning>& warnings, bool warn_when_missing,
                                  types::DocxPackageIssueCounts& counts);

// The picture of every internal image relationship of `source_part`: its resolved entry and the
// format its first bytes show (only those are inflated). A payload that cannot be found, opened or
// begun warns; the warnings come in relationship-id order.
types::MediaMap collect_media(zip::ZipArchive& archive, std::string_view source_part,
                              const types::RelationshipMap& relationships,
                              std::vector<model::Warning>& warnings,
                              types::DocxPackageIssueCounts& counts);

// The page count docProps/app.xml records (greater than 0), or the message for a part that is not
// well-formed ("Failed to parse docProps/app.xml: ..."). A missing part gives neither.
struct AppPageCount {
  std::optional<uint32_t> pages;
  std::optional<std::string> error;
};
AppPageCount read_app_page_count(zip::ZipArchive& archive);

// Rendered page-break markers and explicit page breaks of the main part; DazError::Xml on
// ill-formed XML (the counts are discarded).
Result<types::DocumentPageCounts> parse_document_page_counts(std::span<const std::byte> main_part);

}  // namespace kivo::formats::docx::rels
