#pragma once
// Layout-preserving Markdown of a PDF: the plain-text layout with bold, italic and link markup in the text's columns.
// Bold (italic) is decided document-wide: when at least three quarters of the document's characters are bold
// (italic), the flags are inverted so that the regular words carry the emphasis.
//
// Pages are rendered as they are read, with emphasis as written, while the styles are counted;
// only when a style turns out dominant are the pages read and rendered a second time, so memory
// does not grow with the document's characters.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/spatial/options.hpp"
#include "output/spatial/page_source.hpp"

namespace kivo::output::markdown {

// Timing of the Markdown pipeline: microseconds per phase, and the page count the library reported (0 on failure).
struct MarkdownProfile {
  std::uint64_t pdf_parse = 0;
  std::uint64_t page_count_us = 0;
  std::uint64_t extract_chars = 0;
  std::uint64_t font_analysis = 0;
  std::uint64_t annotations = 0;
  std::uint64_t word_grouping = 0;
  std::uint64_t style_neutralize = 0;
  std::uint64_t link_matching = 0;
  std::uint64_t coord_normalize = 0;
  std::uint64_t placement = 0;
  std::uint64_t rules_extract = 0;
  std::uint64_t grid_render = 0;
  std::size_t page_count = 0;

  // The timing table, as print_stderr writes it.
  std::string table() const;
  // Writes the table to standard error.
  void print_stderr() const;
};

// Which emphasis the document-wide style count inverts.
struct Emphasis {
  bool invert_bold = false;
  bool invert_italic = false;
};

// The Markdown pages of one document, fed one page at a time in ascending order.
class PageBuilder {
 public:
  // Timings go to prof, which must outlive the builder.
  PageBuilder(const spatial::SpatialOptions& options, MarkdownProfile& prof);
  PageBuilder(const PageBuilder&) = delete;
  PageBuilder& operator=(const PageBuilder&) = delete;

  // Reads the page's characters from source, counts their styles and, when it has some, renders
  // it with emphasis as written (its annotations and rulings read from source too).
  void add_page(spatial::PageSource& source, std::size_t page);
  // What the count of the pages added so far inverts.
  Emphasis emphasis() const;
  // The pages in ascending order. When emphasis() inverts a style, pages 0 .. page_count - 1 are
  // read again from `again` (a source over the same document) and rendered with it; the caller
  // drops the problems that second reading reports.
  std::vector<spatial::SpatialPage> finish(spatial::PageSource& again, std::size_t page_count);
  // The pages rendered so far, with emphasis as written.
  std::vector<spatial::SpatialPage> take_pages() { return std::move(pages_); }

 private:
  spatial::SpatialOptions options_;
  MarkdownProfile& prof_;
  spatial::FontTable fonts_;
  std::size_t total_ = 0;
  std::size_t bold_ = 0;
  std::size_t italic_ = 0;
  std::vector<spatial::SpatialPage> pages_;
};

// As output::spatial::render_from_bytes, with Markdown lines.
std::vector<spatial::SpatialPage> render_from_bytes(
    std::span<const std::byte> bytes, const spatial::SpatialOptions& options,
    std::vector<model::Warning>* warnings = nullptr);

// The same over an opened page source; timings are added to profile (pdf_parse is the caller's).
// The source's problems are handed over to `warnings` (dropped without it).
std::vector<spatial::SpatialPage> render_document(spatial::PageSource& source,
                                                  const spatial::SpatialOptions& options,
                                                  MarkdownProfile& profile,
                                                  std::vector<model::Warning>* warnings = nullptr);

}  // namespace kivo::output::markdown
