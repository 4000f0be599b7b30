#pragma once
// What a structure element says about itself and its ancestors, turned into the hints, language
// and list, link and section facts its marked content carries. Every hint is format-derived with
// confidence 1, except the inferred list items ("tagged-pdf-list-inference", 0.75, and
// "tagged-pdf-role-inference", 0.7).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/structure_tree.hpp"
#include "formats/pdf/tagged/model.hpp"

namespace kivo::formats::pdf::tagged::semantics {

using model::ListContext;
using model::SemanticHint;
using model::TaggedContentMetadata;
using model::TraversalState;

// The metadata of an element's content: cell, list item, innermost link, innermost block, the
// role-mapped source type name and the expansion, in that order; `language` is the element's
// effective language (origin Observed when present).
TaggedContentMetadata content_metadata_for(const TraversalState& state,
                                           std::optional<std::string> language,
                                           std::optional<std::string> expansion,
                                           std::optional<std::string_view> source_type_name);

// The Link hint of a Link or Reference element from its URI, Url or URL attribute.
std::optional<SemanticHint> link_hint_for(const engine::StructElement& element);

// An L element's list: ordered and explicit from its ListNumbering attribute.
ListContext list_context_for(const engine::StructElement& element, std::uint8_t depth);

// The SectionStart hint of a Part, Art, Sect or Div element, titled from Title, title, T or t.
std::optional<SemanticHint> section_start_hint_for(const engine::StructElement& element);

// The element's own language: a text-string /Lang (of the element or its attribute objects).
std::optional<std::string> extract_language_from_attributes(const engine::StructElement& element);

// An unsigned attribute (name as given, else ASCII lower-cased); 1 when missing or not an
// integer in 0..4294967295.
std::uint32_t attr_u32(const engine::StructElement& element, std::string_view name);

// An attribute value as text: a name as is, a text string decoded as PDF text strings are, then
// normalised; any other kind gives none.
std::optional<std::string> attribute_text(const engine::Object& value);

// Appends the hint unless an equal one is present.
void add_hint_if_missing(std::vector<SemanticHint>& hints, SemanticHint hint);

// True for a SectionStart or SectionEnd hint.
bool is_section_boundary(const SemanticHint& hint);

// Appends a span's hint: a section boundary always (each stands for one element, so the ends of
// two nested sections closing on one span are two ends), any other hint unless an equal one is
// present.
void add_span_hint(std::vector<SemanticHint>& hints, SemanticHint hint);

}  // namespace kivo::formats::pdf::tagged::semantics
