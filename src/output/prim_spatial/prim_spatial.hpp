#pragma once
// Primitive renderer: plain text or Markdown of DOCX and XLSX pages straight from their
// primitives. Order within a page is emission order; boxes are never read; roles come from hints.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kivo::model {
struct Primitive;
struct DocumentMetadata;
}  // namespace kivo::model

namespace kivo::output::prim_spatial {

// Renders primitives of any pages, given in any order. Pages with primitives are written in
// page order, each after its separator ("--- page N ---" in text, "---" in Markdown) unless it
// is the first page; pages without primitives write nothing. The result has its trailing white
// space removed and ends with one "\n", or is empty. `page_count` never changes the text: a page
// beyond the primitives' pages is empty. Never fails.
std::string render_impl(std::span<const model::Primitive> primitives, std::uint32_t page_count,
                        bool markdown);

// Each page that has primitives rendered on its own, in page order, as render_impl renders a
// document of that page alone (no separator): `visit(page_index, text)`. Reads the primitives in
// place, so a document's pages cost no copy of them.
void render_each_page(std::span<const model::Primitive> primitives, bool markdown,
                      const std::function<void(std::uint32_t, std::string)>& visit);

// render_impl with the metadata's page count, as plain text.
std::string render_text(std::span<const model::Primitive> primitives,
                        const model::DocumentMetadata& metadata);

// render_impl with the metadata's page count, as Markdown.
std::string render_markdown(std::span<const model::Primitive> primitives,
                            const model::DocumentMetadata& metadata);

}  // namespace kivo::output::prim_spatial
