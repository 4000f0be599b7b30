#pragma once
// The numbering part word/numbering.xml, reduced to whether each defined list level is ordered.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/docx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::numbering {

// (numId, level) -> ordered, for every level defined with a numFmt in the abstract definition a
// numbering definition points to. A missing part gives an empty map silently; a part that is not
// well-formed warns and counts; a numId pointing to an unknown abstract definition warns and counts.
types::NumberingMap parse_numbering(zip::ZipArchive& archive, std::vector<model::Warning>& warnings,
                                    types::DocxPackageIssueCounts& counts);

// Whether (num_id, level) is an ordered list level; none when the map does not define it.
std::optional<bool> is_ordered(const types::NumberingMap& numbering, std::string_view num_id,
                               uint8_t level);

}  // namespace kivo::formats::docx::numbering
