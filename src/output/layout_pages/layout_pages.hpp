#pragma once
// The plain-text and Markdown layout renderings of a PDF from one reading of each page: each page
// is captured once and both pipelines render it from that capture, each with its own steps after
// it. A reader that captures the pages anyway (the PDF decoder) can feed its captures in, so the
// pages are not captured again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <span>
#include <vector>

#include "model/warning.hpp"
#include "output/markdown/markdown.hpp"
#include "output/spatial/engine_source.hpp"
#include "output/spatial/options.hpp"
#include "output/spatial/spatial.hpp"

namespace kivo::output::layout_pages {

// One rendered page: its lines joined by "\n" (nothing trimmed).
struct PageText {
  std::uint32_t page = 0;  // 0-based
  std::string text;
};

// The pages of the renderings asked for, as output::spatial::render_from_bytes and
// output::markdown::render_from_bytes list them, each page's lines joined as they are rendered;
// and the problems of the pages that could not be (fully) read (the same for both).
struct LayoutPages {
  std::optional<std::vector<PageText>> text;
  std::optional<std::vector<PageText>> markdown;
  std::vector<model::Warning> warnings;
};

// A page's lines joined by "\n".
std::string joined_lines(const spatial::SpatialPage& page);

// Which renderings to build.
struct Wanted {
  bool text = false;
  bool markdown = false;
};

// The renderings of one document, fed page by page in ascending order.
class Builder {
 public:
  Builder(Wanted wanted, const spatial::SpatialOptions& options);
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Renders the page from source, which captures it (or uses a capture offered to it) once for
  // every rendering.
  void add_page(spatial::PageSource& source, std::size_t page);
  // True when a style dominates the Markdown: its pages must be read a second time.
  bool needs_second_reading() const;
  // The renderings of pages 0 .. page_count - 1, all added, with `warnings` (the problems of the
  // source they were read from). With needs_second_reading(), the Markdown pages are read again
  // from `again`, a source over the same document whose problems are dropped; without one (the
  // bytes no longer open) they keep emphasis as written.
  LayoutPages finish(std::vector<model::Warning> warnings, std::size_t page_count,
                     spatial::PageSource* again);

 private:
  Wanted wanted_;
  spatial::SpatialProfile text_profile_;
  markdown::MarkdownProfile markdown_profile_;
  std::optional<spatial::PageBuilder> text_;
  std::optional<markdown::PageBuilder> markdown_;
  std::vector<PageText> text_pages_;
  std::vector<PageText> markdown_pages_;
};

// The renderings asked for, from one capture of each page. Bytes the engine cannot open give
// empty lists.
LayoutPages render_from_bytes(std::span<const std::byte> bytes, Wanted wanted,
                              const spatial::SpatialOptions& options);
// The same over a document already open, whose pages `source` captures; the warnings are those of
// the captures.
LayoutPages render_from_source(spatial::EngineSource& source, Wanted wanted,
                               const spatial::SpatialOptions& options);

}  // namespace kivo::output::layout_pages
