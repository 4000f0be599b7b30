#pragma once
// The style part word/styles.xml, reduced to the few properties the body walk uses, with every
// style's basedOn chain already applied.

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/docx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::styles {

// Deepest ancestor level merged into a style (the style itself is level 0).
inline constexpr size_t kMaxStyleDepth = 10;

// Style id -> resolved style. A missing part warns and gives an empty map; a part that is not
// well-formed warns, counts, and keeps the styles completed before the error.
types::StyleMap parse_styles(zip::ZipArchive& archive, std::vector<model::Warning>& warnings,
                             types::DocxPackageIssueCounts& counts);

// One style with its basedOn chain merged (own values win). An undefined id, or a chain deeper than
// kMaxStyleDepth (cycles included), gives the empty style with a warning and a count.
types::ResolvedStyle resolve_style_internal(std::string_view style_id,
                                            const types::StyleMap& written, size_t depth,
                                            std::vector<model::Warning>& warnings,
                                            types::DocxPackageIssueCounts& counts);

}  // namespace kivo::formats::docx::styles
