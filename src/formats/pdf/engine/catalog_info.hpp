#pragma once
// Document-level facts read from the catalog: /MarkInfo, whether the pages stand in for a dynamic
// XFA form, and the XMP metadata's dc:language.

#include <optional>
#include <string>
#include <string_view>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/engine/page_tree.hpp"

namespace kivo::formats::pdf::engine {

struct MarkInfo {
  bool marked = false;           // /Marked true: the document claims to be tagged
  bool suspects = false;         // /Suspects true: the producer was unsure of its tagging
  bool user_properties = false;  // /UserProperties true
};

// The catalog's /MarkInfo; all false when absent or not a dictionary. Fails only when it is a
// reference that cannot be loaded.
Outcome<MarkInfo> read_mark_info(const Object& catalog, const ObjectLoader& load);

// Whether the document is a dynamic XFA form: its /AcroForm holds an /XFA description and either
// the catalog asks viewers to build the pages from it (/NeedsRendering true) or no form field
// stands beside it. Such a file's pages hold only what a viewer without XFA shows in its place
// (most often a "please wait" notice). False when anything on the way cannot be read.
bool is_dynamic_xfa_form(const Object& catalog, const ObjectLoader& load);

// The dc:language of an XMP packet: the first rdf:li of its bag, or its direct text; entities
// decoded, white space trimmed. Nullopt when there is none or it is empty.
std::optional<std::string> xmp_dc_language(std::string_view xml);

}  // namespace kivo::formats::pdf::engine
