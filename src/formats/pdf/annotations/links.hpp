#pragma once
// Link hints: each page's link annotations attached to the text primitives they cover.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/pdf/annotations/extract.hpp"
#include "model/geometry.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
class Object;
}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::annotations {

// The page's primitives are those from `first` on. Text primitives that links cover in part are
// cut at the links' edges first (split_text_at_links); then for every Text primitive of the page
// without a Link hint and with a positive width, the link covering at least half its width and
// overlapping it vertically, best score first (later annotation on a tie), becomes a Link hint
// (0.95, format-derived). An unreadable /Annots gives a PartialExtraction warning unless the page
// simply has none. `page_dict` is the cached page dictionary, or nullptr. `turns`: the page is read
// turned clockwise by that many quarters (pages::page_turn), and so are its links.
void apply_link_annotations(const engine::Document& document, std::size_t page_index,
                            const model::PageDimensions& dims,
                            std::vector<model::Primitive>& primitives, std::size_t first,
                            std::uint64_t& order_counter, std::vector<model::Warning>& warnings,
                            const engine::Object* page_dict, std::uint8_t turns = 0);

// Cuts each Text primitive from `first` on that links cover in part at the links' edges between
// words, by its character positions (a word belongs to the first link holding the centre of its
// box): the pieces keep the primitive's fields, take the box of their characters, and a covered
// piece carries its link's hint. The first piece keeps the primitive's hints but a section end,
// the later ones take a ContinuesPrevious hint and no section start, so that the pieces make the
// primitive's one node; a primitive without hints gives pieces without hints. When anything was
// cut, the page's primitives are renumbered in order from the first one's emission order and
// order_counter moves past the last. Primitives without character positions are left whole.
void split_text_at_links(std::vector<model::Primitive>& primitives, std::size_t first,
                         std::span<const extract::LinkAnnotation> links,
                         std::uint64_t& order_counter);

// The hint step alone: each eligible Text primitive of the page takes the Link hint of its best
// covering link, as described above.
void attach_link_hints(std::span<model::Primitive> primitives, std::size_t page_index,
                       std::span<const extract::LinkAnnotation> links);

}  // namespace kivo::formats::pdf::annotations
