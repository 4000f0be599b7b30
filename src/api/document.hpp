#pragma once
// An opened document: its bytes, format and metadata, and caches filled on first use. A PDF also
// stays open in the PDF engine, which walks its page tree only as far as the pages asked for.
//
// Threads: a Document is a shared handle to state that never changes after opening except that
// each cache is filled once (and the PDF engine's page-tree walk goes on, under its own lock); any
// number of threads may query one document at once.

#include "api/chunks.hpp"
#include "api/links.hpp"
#include "api/outline.hpp"
#include "api/processability.hpp"
#include "api/tables.hpp"
#include "api/once_cell.hpp"
#include "api/owned_bytes.hpp"
#include "api/search.hpp"
#include "model/result.hpp"
#include "model/decoder.hpp"
#include "model/metadata.hpp"
#include "structure/engine/structure_engine.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::formats::pdf::engine {
class Document;
}  // namespace kivo::formats::pdf::engine

namespace kivo::api::document {

// 1-based page number -> text, ascending.
using PageTextMap = std::map<uint64_t, std::string>;

// The serialised JSON tree, or why it could not be serialised (text that is not UTF-8).
struct JsonText {
  std::string text;
  std::optional<std::string> failure;
};

// The shared record behind every handle of one document.
class DocumentInner {
 public:
  // `title_deferred`: `metadata` lacks the title, which title() reads when first asked for.
  DocumentInner(OwnedBytes bytes, model::DocumentMetadata metadata,
                model::DocumentFormat format, bool title_deferred = false);
  // A PDF opened over `bytes` (the same buffer, which the record keeps): `facts` is what the
  // reader knows without walking the page tree; the pages are added when first asked for.
  DocumentInner(OwnedBytes bytes, model::DocumentMetadata facts,
                model::DocumentFormat format,
                std::unique_ptr<const formats::pdf::engine::Document> pdf);
  ~DocumentInner();

  std::span<const std::byte> bytes() const { return bytes_; }
  // The reader's metadata. For a PDF the page count and page sizes are read on the first call.
  const model::DocumentMetadata& metadata() const;
  model::DocumentFormat format() const { return format_; }
  // What metadata() holds apart from the pages, read when the document was opened: the same
  // format, file size and encryption flags; for a PDF page_count 0 and no page sizes; the title
  // unless the reader finds it only by reading the whole document (see title()).
  const model::DocumentMetadata& facts() const { return metadata_; }
  // metadata().title; an HTML page is parsed for it on the first call, unless it was decoded.
  const std::optional<std::string>& title() const;
  // metadata().page_count; a PDF walks its page tree without reading the page sizes.
  uint32_t page_count() const;
  // 1 <= number <= metadata().page_count; a PDF answers after walking its page tree no further
  // than that page.
  bool has_page(uint64_t number) const;
  // metadata().page_dimensions[index], nothing where it has none; a PDF reads that page's alone.
  std::optional<model::PageDimensions> page_dimensions(size_t index) const;

  // The reader's decode result; a failure is returned and not cached, so the next call tries again.
  // Images are listed but may lack their bytes (see images()). A reader that hands on its pages as
  // it reads them (PDF) structures the document on the way (structure() then costs nothing): the
  // structure engine takes each page with the text's per-character boxes (it is their only
  // reader), so text primitives here lack them and the boxes never pile up for the whole document.
  Result<const model::DecodeResult*> decode() const;
  // The decoded images with their bytes. A reader that leaves the bytes out of decode() is asked
  // once more, for the images only, on the first call (one caller at a time: the bytes are held
  // once); a failure is returned and not cached.
  Result<std::span<const model::ExtractedImage>> images() const;
  // What that pass for the images found beyond the decode's warnings (pictures whose bytes could
  // not be read); null before it has run.
  const std::vector<model::Warning>* image_warnings() const;
  // The hyperlinks of the decode result (collect_links), worked out once; a decode failure is
  // returned and not cached, so the next call tries again.
  Result<std::span<const links::Link>> links() const;
  // The JSON document tree as compact text, serialised once; a failure to build it (the decode's
  // error) is not cached.
  Result<const JsonText*> json_text() const;
  // The decode result when an earlier query decoded successfully; never starts decoding.
  const model::DecodeResult* decoded_if_ready() const { return decode_cache_.get(); }
  // The structure result when an earlier query built it; never starts building. A decode that
  // lost its characters' boxes to the structure engine is stored only after that structure.
  const structure::engine::StructureResult* structured_if_ready() const {
    return structure_cache_.get();
  }

  // The structure engine's result over the decode result (decoding first when needed); a failure
  // is the decode's error and is not cached.
  Result<const structure::engine::StructureResult*> structure() const;

  // Per-page plain text and Markdown; filled once, even when empty. Never fail. On a PDF, decoding
  // fills the maps still empty from its own captures of the pages.
  const PageTextMap& text_by_page() const;
  const PageTextMap& markdown_by_page() const;
  // One page's entry of text_by_page() (1-based), nothing where the map has none. Before the map is
  // filled, the first few calls render their page alone.
  std::optional<std::string> page_text(uint64_t number) const;

  // Problems of pages the layout renderers could not (fully) read, once a layout render (or the
  // decode of a PDF, which renders the layout maps too) has run; null before.
  const std::vector<model::Warning>* render_warnings() const { return render_warnings_.get(); }

 private:
  PageTextMap render_by_page(bool markdown) const;
  // Decodes and structures at once (see decode()), filling both caches.
  Result<const structure::engine::StructureResult*> decode_and_structure() const;
  // True when decoding should also render the layout page maps still missing (a PDF).
  bool decodes_layout_pages() const;
  // The PDF decode (handing its primitives on to `finished` when given); the layout page maps
  // still missing and their warnings are rendered from its captures and kept.
  Result<model::DecodeResult> decode_with_layout_pages(
      const model::FinishedPrimitives* finished = nullptr) const;

  OwnedBytes bytes_;
  model::DocumentMetadata metadata_;  // for a PDF, without its pages until full_metadata_ is set
  model::DocumentFormat format_;
  // A PDF opened once at opening: its page count, page sizes and single pages are read through
  // it (the engine document serves several threads at once); null for the other formats.
  std::unique_ptr<const formats::pdf::engine::Document> pdf_;
  bool title_deferred_ = false;
  mutable OnceCell<model::DocumentMetadata> full_metadata_;
  mutable OnceCell<std::optional<std::string>> title_cache_;
  mutable OnceCell<model::DecodeResult> decode_cache_;
  mutable OnceCell<structure::engine::StructureResult> structure_cache_;
  mutable OnceCell<PageTextMap> text_cache_;
  mutable OnceCell<PageTextMap> markdown_cache_;
  mutable OnceCell<std::vector<model::Warning>> render_warnings_;
  // The images with their bytes and the warnings of their own pass.
  struct ImagePass {
    std::vector<model::ExtractedImage> images;
    std::vector<model::Warning> warnings;
  };
  mutable OnceCell<ImagePass> images_cache_;
  mutable std::mutex images_mutex_;
  mutable OnceCell<JsonText> json_cache_;
  mutable OnceCell<std::vector<links::Link>> links_cache_;
  mutable std::atomic<unsigned> pages_rendered_alone_{0};
};

class Document {
 public:
  // Reads the file, detects the format (falling back to the extension), opens it. Errors: Io,
  // UnsupportedFormat, Encrypted, or the reader's metadata error.
  static Result<Document> open(std::string_view path);
  // Opens bytes as `format`, or as the format detected from them (no extension fallback).
  static Result<Document> open_bytes(std::vector<std::byte> bytes,
                                     std::optional<model::DocumentFormat> format);
  // Chooses the reader, reads metadata, refuses encrypted documents that forbid text extraction.
  static Result<Document> from_bytes_with_format(OwnedBytes bytes,
                                                 model::DocumentFormat format);

  model::DocumentFormat format() const { return inner_->format(); }
  const model::DocumentMetadata& metadata() const { return inner_->metadata(); }
  const DocumentInner& inner() const { return *inner_; }

  std::string text() const;
  std::string markdown() const;
  PageTextMap text_by_page() const { return inner_->text_by_page(); }
  PageTextMap markdown_by_page() const { return inner_->markdown_by_page(); }

  std::vector<search::SearchHit> search(std::string_view query) const;
  std::vector<chunks::Chunk> chunks_by_page() const;

  // Hyperlinks from the decoded primitives' link hints; empty when decoding fails. Worked out
  // once per document.
  std::vector<links::Link> links() const;
  size_t link_count() const;
  // The decoded images in the reader's order; empty when decoding fails.
  std::span<const model::ExtractedImage> images() const;
  // The number of images, without producing their bytes.
  size_t image_count() const;

  // Tables of the document tree in pre-order; empty when decoding fails.
  std::vector<tables::Table> tables() const;
  size_t table_count() const { return tables().size(); }
  // Headings of the document tree in pre-order, or the decode error.
  Result<std::vector<outline::OutlineEntry>> outline() const;
  // The JSON document tree, or the decode error.
  Result<nlohmann::json> to_json() const;
  // The same tree as compact text, kept by the document after the first call.
  Result<const JsonText*> to_json_text() const { return inner_->json_text(); }
  // That text in parts, never whole and not kept: `element` gets the text of each member of
  // "elements" in turn (a JSON object), and the text returned is the rest of the document, with
  // "elements" empty ([]); or the decode error, or the failure to write the text. What `element`
  // throws is passed on.
  Result<JsonText> to_json_text_by_element(
      const std::function<void(std::string_view)>& element) const;
  // Health, blockers and degradations; a decode failure becomes the DecodeFailed blocker.
  processability::Processability processability() const;

  // The reader's warnings (decoding the document when no query has yet), followed by those of
  // pages the layout renderers could not (fully) read that decoding did not report; empty when
  // decoding fails. The answer does not depend on which queries ran before.
  std::vector<model::Warning> warnings() const;

  // "Document { format: Pdf, page_count: 2, file_size: 900, title: None, encrypted: false, .. }".
  std::string debug_string() const;

 private:
  explicit Document(std::shared_ptr<const DocumentInner> inner) : inner_(std::move(inner)) {}
  static Result<Document> open_pdf(OwnedBytes bytes);
  std::shared_ptr<const DocumentInner> inner_;
};

// The structure engine with the Document API's fixed settings and default detectors.
structure::engine::StructureEngine document_structure_engine();

// That engine over the decode result (its images left out), read in place (structure_in_place).
structure::engine::StructureResult run_structure_engine(const model::DecodeResult& decoded);

// DOCX and XLSX page maps: each page's primitives through the primitive renderer, trailing white
// space removed, blank pages left out. Only page indices that hold primitives are visited (one
// grouping pass), so a claimed page count of billions costs nothing.
PageTextMap render_primitive_pages(const model::DecodeResult& decoded, bool markdown);

// The values in ascending page order, "\n\n" between consecutive pages.
std::string join_pages(const PageTextMap& pages);

}  // namespace kivo::api::document
