#pragma once
// Page dimensions of a PDF from its media boxes, with a US Letter fallback.

#include "model/daz_error.hpp"
#include "model/geometry.hpp"
#include "model/metadata.hpp"
#include "model/warning.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kivo::formats::pdf::engine {
class Document;
struct EngineError;
}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::metadata {

// US Letter in points: the dimensions of a page whose media box cannot be read.
model::PageDimensions us_letter();

// The page's media box as dimensions (corners normalised, rotation 0, /Rotate and /CropBox not
// consulted). An unreadable box gives US Letter and a MalformedContent warning for the page.
model::PageDimensions extract_page_dims(const engine::Document& document, size_t page_index,
                                        std::vector<model::Warning>& warnings);

// The dimensions of pages 0 .. page_count - 1; fallbacks are not reported.
std::vector<model::PageDimensions> collect_page_dims(const engine::Document& document,
                                                     size_t page_count);

// The metadata both `metadata` and `decode` report: page count of the page tree as walked (never
// the bare /Count claim), origin observed / physical pages, encryption from the trailer's /Encrypt,
// text extraction allowed only when unencrypted; the title of document_title.
model::DocumentMetadata document_metadata(const engine::Document& document, size_t file_size,
                                          std::vector<model::PageDimensions> dimensions);

// What document_metadata reports except the pages: page_count 0 and no page_dimensions. Nothing
// here walks the page tree, so it costs the same for a document of any length.
model::DocumentMetadata document_facts(const engine::Document& document, size_t file_size);

// Fills in what document_facts leaves out, walking the whole page tree: `facts` then equals
// document_metadata(document, file_size, collect_page_dims(document, document.page_count())).
void add_pages(const engine::Document& document, model::DocumentMetadata& facts);

// The document's title: the information dictionary's /Title (a PDF text string), else the XMP
// metadata's dc:title (its x-default alternative first); trimmed, nothing when absent or blank.
std::optional<std::string> document_title(const engine::Document& document);

// UnsupportedFormat "Failed to open PDF: " + the engine's text.
DazError open_failure(const engine::EngineError& error);

}  // namespace kivo::formats::pdf::metadata
