#pragma once
// What the layout renderers read from an opened PDF, page by page. Implemented over the PDF engine layer
// (engine_source.hpp) and by fakes in tests. Every box is in the page's PDF user space, unrotated, y upward.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/warning.hpp"
#include "output/rules/pdf_segments.hpp"
#include "output/spatial/page_chars.hpp"

namespace kivo::output::spatial {

// One annotation of a page, as far as link matching cares.
struct PageAnnotation {
  std::optional<std::array<float, 4>> rect;  // x0, y0, x1, y1 in the order the file gives them
  std::optional<std::string> uri;            // the URI of a URI link action
};

class PageSource {
 public:
  virtual ~PageSource() = default;

  // Number of pages; nothing when it cannot be read.
  virtual std::optional<std::size_t> page_count() = 0;
  // page < page_count(); a source may answer without counting every page.
  virtual bool has_page(std::size_t page) { return page < page_count().value_or(0); }
  // The page's characters in extraction order, their font names interned into fonts; nothing on failure.
  virtual std::optional<std::vector<PdfChar>> chars(std::size_t page, FontTable& fonts) = 0;
  // The page's annotations in the order of its annotation list; nothing on failure.
  virtual std::optional<std::vector<PageAnnotation>> annotations(std::size_t page) = 0;
  // The page's straight lines and its rectangles; nothing on failure.
  virtual std::optional<std::vector<rules::pdf_segments::Drawing>> lines(std::size_t page) = 0;
  virtual std::optional<std::vector<rules::pdf_segments::Drawing>> rects(std::size_t page) = 0;
  // Problems met so far while reading pages (a page whose characters could not be read, content cut
  // short by the work budget, ...), in page order; the list is handed over and cleared.
  virtual std::vector<model::Warning> take_warnings() { return {}; }
};

}  // namespace kivo::output::spatial
