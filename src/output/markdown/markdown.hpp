#pragma once
// Layout-preserving Markdown of a PDF: the plain-text layout with bold, italic and link markup in the text's columns.
// Bold (italic) is decided document-wide: when at least three quarters of the document's characters are bold
// (italic), the flags are inverted so that the regular words carry the emphasis.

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

// As output::spatial::render_from_bytes, with Markdown lines.
std::vector<spatial::SpatialPage> render_from_bytes(
    std::span<const std::byte> bytes, const spatial::SpatialOptions& options,
    std::vector<model::Warning>* warnings = nullptr);

// The same over an opened page source; timings are added to profile (pdf_parse is the caller's).
std::vector<spatial::SpatialPage> render_document(spatial::PageSource& source,
                                                  const spatial::SpatialOptions& options,
                                                  MarkdownProfile& profile);

}  // namespace kivo::output::markdown
