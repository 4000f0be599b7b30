#pragma once
// The secondary stories of a WordprocessingML package: headers, footers, footnotes, endnotes and
// comments, found through the main part's relationships and walked after the main story with the
// same body walk, one story below the other on the main story's last page.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/docx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/chunked.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::decode {

// Walks every header, footer, footnotes, endnotes and comments part the main part relates to, in
// that order and then by target. A part named by several relationships is read once, for the
// first of them, with one warning naming it and the count. A missing part warns (with a summary
// per kind for 2 or more); a relationship aimed at the main part itself is skipped with a warning,
// the body being read once.
// Where each picture lies is appended to `pictures` when given.
void process_secondary_parts(zip::ZipArchive& archive, std::string_view main_part,
                             const types::RelationshipMap& main_relationships,
                             const types::StyleMap& styles, const types::NumberingMap& numbering,
                             model::Chunked<model::Primitive>& primitives,
                             uint64_t& emission_counter, std::vector<model::Warning>& warnings,
                             types::DocxPackageIssueCounts& counts,
                             std::vector<types::PictureSource>* pictures = nullptr);

}  // namespace kivo::formats::docx::decode
