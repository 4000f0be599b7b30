#pragma once
// Layout-preserving plain text of a PDF: one block of lines per page in which words keep roughly their positions on
// the page and ruling lines are drawn with "|" and "-".
//
// Each page is rendered in the orientation in which most of its characters stand upright: unrotated user space for
// ordinary pages (and for pages shown turned by /Rotate over upright text), turned by quarter turns for pages whose
// text is drawn turned.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "output/spatial/options.hpp"
#include "output/spatial/page_source.hpp"
#include "output/spatial/profile.hpp"

namespace kivo::output::spatial {

// One SpatialPage per page that has at least one character, in ascending page order (its lines may be empty). Bytes
// the PDF library cannot open give an empty list; a page whose characters cannot be extracted is absent. Never fails.
// With options.profile the phase-timing table goes to standard error after the last page. Safe to call from several
// threads at once. With `warnings`, the problems of pages that could not be (fully) read are appended to it.
std::vector<SpatialPage> render_from_bytes(std::span<const std::byte> bytes,
                                           const SpatialOptions& options,
                                           std::vector<model::Warning>* warnings = nullptr);

// One page (0-based) as render_from_bytes lists it, rendering no other page; nothing when that list
// would not hold it (no characters, characters that cannot be extracted, no such page).
std::optional<SpatialPage> render_page_from_bytes(std::span<const std::byte> bytes,
                                                  std::size_t page, const SpatialOptions& options);

// The same over an opened page source, which reads no other page.
std::optional<SpatialPage> render_one_page(PageSource& source, std::size_t page,
                                           const SpatialOptions& options);

// The plain-text pages of one document, fed one page at a time in ascending order.
class PageBuilder {
 public:
  // Timings go to prof, which must outlive the builder.
  PageBuilder(const SpatialOptions& options, SpatialProfile& prof);
  PageBuilder(const PageBuilder&) = delete;
  PageBuilder& operator=(const PageBuilder&) = delete;

  // Reads the page's characters from source and, when it has some, renders it (its annotations
  // and rulings read from source too).
  void add_page(PageSource& source, std::size_t page);
  // The pages rendered, in ascending order.
  std::vector<SpatialPage> take_pages() { return std::move(pages_); }

 private:
  SpatialOptions options_;
  SpatialProfile& prof_;
  std::vector<SpatialPage> pages_;
};

// The same over an opened page source; timings are added to profile (pdf_parse is the caller's).
std::vector<SpatialPage> render_document(PageSource& source, const SpatialOptions& options,
                                         SpatialProfile& profile);

}  // namespace kivo::output::spatial
