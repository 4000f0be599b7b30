#pragma once
// An open PDF document: the entry point of the engine layer over the PDF reading library.
//
// Coordinates: everything the document returns (characters, paths, images, annotation
// rectangles, media boxes) is in the page's PDF user space, in points, with y growing upward and
// /Rotate and /CropBox not applied. See page_content.hpp for the record conventions.
//
// Threads: a Document owns (or borrows) its bytes and a small pool of library sessions (one library context
// plus one parsed document each). Every const member takes a session for the length of the call,
// so one Document may be queried from several threads at once. Nothing is printed: the library's
// warnings and errors are silenced, and failures come back as EngineError values.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/pdf/engine/annotations.hpp"
#include "formats/pdf/engine/catalog_info.hpp"
#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/engine/page_tree.hpp"
#include "formats/pdf/engine/structure_tree.hpp"

namespace kivo::formats::pdf::engine {

// Library messages (each text once, in order, at most 16) and how many more were left out.
struct LibraryMessageReport {
  std::vector<std::string> messages;
  std::size_t left_out = 0;
};

class Document {
 public:
  // Opens a PDF held in memory; the document keeps the bytes. Fails with the library's text
  // ("no objects found", ...) when the bytes are not a PDF it can read.
  static Outcome<Document> open(std::vector<std::byte> bytes);
  // The same over bytes the caller keeps alive, unchanged, for as long as the document lives; no
  // copy is made.
  static Outcome<Document> open_borrowed(std::span<const std::byte> bytes);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // Leaf pages found by walking the page tree (never the bare /Count claim); 0 without a tree.
  // Opening walks the tree only as far as the pages asked for; this walks all of it.
  std::size_t page_count() const;
  // page_index < page_count(), walking the tree no further than that page.
  bool has_page(std::size_t page_index) const;
  // The page count, or the error text when the catalog or its page tree cannot be read
  // ("cannot find page tree", ...).
  Outcome<std::size_t> count_pages() const;
  // The root /Count as stored, when it is an integer.
  std::optional<std::int64_t> declared_page_count() const;
  // The trailer has /Encrypt (true also for an empty user password, which reads normally).
  bool is_encrypted() const;
  // A non-empty user password is required; page content then cannot be read.
  bool needs_password() const;
  // Text may be extracted: not encrypted, or opened with the empty user password and its
  // permissions allow copying (or, from revision 3 on, extraction for accessibility).
  bool text_extraction_allowed() const;
  // The library rebuilt a broken cross-reference table when opening.
  bool was_repaired() const;
  // When the bytes could not be read whole (a file cut short inside an object) but could up to
  // the end of their last complete object, the number of bytes read; nullopt otherwise.
  std::optional<std::size_t> bytes_read_when_cut() const;
  // Values whose arrays nest too deep for the library were flattened below kKeptArrayDepth
  // (deep_arrays.hpp) in a copy of the bytes; how many.
  std::size_t flattened_deep_arrays() const;
  // Problems found while opening (page-tree cycles, /Count mismatch, unreadable nodes).
  const std::vector<std::string>& warnings() const;
  // What the library itself reported while opening the document and walking its page tree (a
  // rebuilt cross-reference table, an unknown stream filter, an object it cannot parse): each
  // text once (those differing only in their numbers counted with the first), in order, at most
  // 16; library_messages_left_out() counts the rest.
  const std::vector<std::string>& library_messages() const;
  std::size_t library_messages_left_out() const;
  // What the library reported since the last call for the same page (or, for nullopt, for the
  // document as a whole) while serving the other queries: objects and streams loaded for a page
  // (its annotations, its content read again by a scan, its resources) and, for the document,
  // loads that name no page (the structure tree, XMP metadata). Taking them empties the list.
  // Nothing is kept while a password is needed. A capture's messages come with its PageContent,
  // or, when it fails, with its error. The queries that name a page note their messages for it:
  // page_content, page_annotations, capture_page (reading the page's boxes), load_for_page and
  // page_loader.
  LibraryMessageReport take_library_messages(std::optional<std::size_t> page_index) const;
  // The leaf pages, index = 0-based page number.
  const std::vector<PageEntry>& pages() const;

  // When the trailer's /Root leads to no dictionary (an object lost, a garbled value), the first
  // object that is a catalog (/Type /Catalog with /Pages) is read in its place: that object.
  std::optional<Ref> catalog_found_by_search() const;
  // When no page tree can be read, the page objects found in the file (/Type /Page) are the pages,
  // in object-number order: then why the tree could not be read.
  const std::optional<std::string>& page_tree_lost() const;
  // The trailer dictionary (its /Root is a Reference).
  Object trailer() const;
  // The catalog (trailer /Root, or the catalog found in its place), loaded.
  Outcome<Object> catalog() const;
  // Loads an indirect object; a stream comes back as kind Stream with its dictionary.
  Outcome<Object> load(Ref ref) const;
  // The same for an object read on behalf of page `page_index` (its messages go to that page).
  Outcome<Object> load_for_page(Ref ref, std::size_t page_index) const;
  // A Reference loaded, anything else copied.
  Outcome<Object> resolve(const Object& object) const;
  // The decoded data of a stream object.
  Outcome<std::vector<std::byte>> stream_data(Ref ref) const;
  // A loader bound to this document, for the walks in page_tree.hpp and others.
  ObjectLoader loader() const;
  // The same for the objects read on behalf of page `page_index`.
  ObjectLoader page_loader(std::size_t page_index) const;

  // The 0-based index of a page object, or nullopt when it is not a leaf of the page tree.
  std::optional<std::size_t> page_index_of(Ref page) const;
  // The page's decoded /Contents; the streams of a /Contents array joined with a newline.
  Outcome<std::vector<std::byte>> page_content(std::size_t page_index) const;
  // The streams of the page's /Contents in order, to be read one at a time (stream_prefix): the
  // stream, or each reference of the array (the others are skipped); empty without /Contents.
  Outcome<std::vector<Ref>> page_content_streams(std::size_t page_index) const;
  // The first `max_bytes` of a stream's decoded data, decoding no further, read on behalf of page
  // `page_index` (or of the document, for nullopt).
  struct StreamPrefix {
    std::vector<std::byte> data;
    bool cut = false;  // the stream holds more
  };
  Outcome<StreamPrefix> stream_prefix(Ref ref, std::optional<std::size_t> page_index,
                                      std::size_t max_bytes) const;
  // The catalog's /MarkInfo flags.
  Outcome<MarkInfo> mark_info() const;
  // Whether the document is a dynamic XFA form (is_dynamic_xfa_form); false when its catalog
  // cannot be read.
  bool is_dynamic_xfa_form() const;
  // The logical structure tree, or nullopt when the document has none.
  Outcome<std::optional<StructTree>> structure_tree() const;
  // The catalog's /Metadata stream (XMP), or nullopt when there is none.
  Outcome<std::optional<std::vector<std::byte>>> xmp_metadata() const;

  // The page's /MediaBox numbers [x0 y0 x1 y1] as stored (inherited), or an error.
  Outcome<std::array<double, 4>> media_box(std::size_t page_index) const;
  // The page's annotations in /Annots order.
  Outcome<std::vector<Annotation>> page_annotations(std::size_t page_index) const;
  // One pass over the page's content stream, then the text of the appearances of the annotations
  // a viewer shows (form fields, free-text notes, stamps; not their drawings or images), where
  // they show. What lies outside the page's visible box (its crop box within its media box) is
  // left out: characters whose box centre lies outside it, straight lines and rectangles wholly
  // outside it. A capture that fails gives the library's error with what the library said
  // before it (EngineError::library_messages).
  Outcome<PageContent> capture_page(std::size_t page_index,
                                    const CaptureOptions& options = {}) const;

 private:
  struct Impl;
  explicit Document(std::unique_ptr<Impl> impl);
  static Outcome<Document> open_impl(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kivo::formats::pdf::engine
