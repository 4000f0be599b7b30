#pragma once
// The hyperlink annotations of one page, read from its /Annots array.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::annotations::extract {

// A link: its URI (trimmed, never empty) and its rectangle in page fractions (top-left origin).
struct LinkAnnotation {
  std::string uri{};
  model::BoundingBox rect{};
};

// The /Link annotations of page `page_index` that carry a URI (in /A, else their own /URI) and a
// /Rect of four numbers, in /Annots order. `page_dict` is the page's cached dictionary; without
// it the page is looked up in the page tree. Failures come back as text; "No /Annots on page"
// and "Page N not found in page tree" mean a page without links. A bad annotation is skipped.
engine::Outcome<std::vector<LinkAnnotation>> extract_link_annotations_inner(
    const engine::Document& document, std::size_t page_index, const model::PageDimensions& dims,
    const engine::Object* page_dict);

// A name's text, or a string's bytes as UTF-8 (invalid sequences as U+FFFD), trimmed of white
// space; nullopt when empty or of another kind.
std::optional<std::string> extract_string_value(const engine::Object& object);

}  // namespace kivo::formats::pdf::annotations::extract
