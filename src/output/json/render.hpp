#pragma once
// The JSON document tree: {"elements", "kivo_version": "0.1.0", "pages", "source", "warnings"}.
// Objects keep their keys in ascending byte order; counts and indices are unsigned integers;
// 32-bit floats are widened exactly and non-finite ones are null; every text is valid UTF-8, so
// serialising the value cannot fail.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct DocumentMetadata;
struct DocumentNode;
struct Warning;
}  // namespace kivo::model

namespace kivo::structure::engine {
struct StructureResult;
}

namespace kivo::output::json {

// The version of this JSON layout, written under "kivo_version". It names the schema, not the
// package: it changes when the layout does.
inline constexpr std::string_view kKivoVersion = "0.1.0";

// The document object of a structured document: one element per child of `root` (ids numbered
// afresh on every call), one page object per page-dimension record, and "warnings" only when
// there is one. The root node itself is not written. Never fails.
nlohmann::json render(const model::DocumentMetadata& metadata, const model::DocumentNode& root,
                      std::span<const model::Warning> warnings);

// render(metadata, root, warnings).dump(), byte for byte, written straight into the text: each
// element's own keys are built as JSON values and written before its children, so the whole tree
// is never held as values. The text is trimmed to its size. Throws nlohmann::json::type_error
// where dump() would (a text that is not UTF-8; render's texts never are).
std::string render_text(const model::DocumentMetadata& metadata, const model::DocumentNode& root,
                        std::span<const model::Warning> warnings);

// Receives the text of one member of "elements" (a JSON object); valid during the call only.
using ElementText = std::function<void(std::string_view)>;

// render_text() handed out in parts, so that the whole text is never held at once: `element`
// gets the text of each member of "elements" in turn, and the text returned is the document's
// with "elements" empty ([]). The elements' texts joined by "," go between those brackets to
// give render_text() byte for byte. Throws as render_text() does, and what `element` throws.
std::string render_text_by_element(const model::DocumentMetadata& metadata,
                                   const model::DocumentNode& root,
                                   std::span<const model::Warning> warnings,
                                   const ElementText& element);

// The document object of a structure result: its metadata, the children of its root and its
// warnings (artifacts and heuristic pages are not written).
nlohmann::json render(const structure::engine::StructureResult& result);

}  // namespace kivo::output::json
