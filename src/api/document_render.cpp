// Per-page text and Markdown of a document, by the renderer that serves its format.

#include "api/document.hpp"

#include "output/markdown/markdown.hpp"
#include "output/spatial/spatial.hpp"

namespace kivo::api::document {
namespace {

// PDF pages come straight from the bytes: every page the renderer returns is entered, even when
// its text is empty, with its lines joined by "\n" and nothing trimmed.
PageTextMap render_pdf(std::span<const std::byte> bytes, bool markdown) {
  const output::spatial::SpatialOptions options{};
  std::vector<output::spatial::SpatialPage> pages = markdown ? output::markdown::render_from_bytes(bytes, options)
                                                             : output::spatial::render_from_bytes(bytes, options);
  PageTextMap map;
  for (const output::spatial::SpatialPage& page : pages) {
    std::string text;
    for (size_t line_idx = 0; line_idx < page.lines.size(); ++line_idx) {
      if (line_idx > 0) {
        text += '\n';
      }
      text += page.lines[line_idx];
    }
    map.insert_or_assign(uint64_t{page.page} + 1, std::move(text));
  }
  return map;
}

}  // namespace

PageTextMap DocumentInner::render_by_page(bool markdown) const {
  switch (format_.kind) {
    case model::FormatKind::Pdf:
      return render_pdf(bytes_, markdown);
    default:
      // Documents of the other formats cannot be opened by this build (see decoder_for).
      return {};
  }
}

}  // namespace kivo::api::document
