#include "output/layout_pages/layout_pages.hpp"

#include <memory>
#include <utility>

namespace kivo::output::layout_pages {

Builder::Builder(Wanted wanted, const spatial::SpatialOptions& options) : wanted_(wanted) {
  if (wanted.text)
    text_.emplace(options, text_profile_);
  if (wanted.markdown)
    markdown_.emplace(options, markdown_profile_);
}

void Builder::add_page(spatial::PageSource& source, std::size_t page) {
  if (text_)
    text_->add_page(source, page);
  if (markdown_)
    markdown_->add_page(source, page);
}

LayoutPages Builder::finish(spatial::PageSource& source, std::span<const std::byte> bytes,
                            std::size_t page_count) {
  LayoutPages out;
  out.warnings = source.take_warnings();
  if (text_)
    out.text = text_->take_pages();
  if (markdown_) {
    const markdown::Emphasis emphasis = markdown_->emphasis();
    std::unique_ptr<spatial::EngineSource> again;
    if (emphasis.invert_bold || emphasis.invert_italic)
      again = spatial::open_engine_source(bytes);
    // The bytes opened once already; should they not open again, the source read so far serves.
    out.markdown = markdown_->finish(again ? *again : source, page_count);
    source.take_warnings();
  }
  return out;
}

LayoutPages render_from_bytes(std::span<const std::byte> bytes, Wanted wanted,
                              const spatial::SpatialOptions& options) {
  std::unique_ptr<spatial::EngineSource> source = spatial::open_engine_source(bytes);
  if (!source) {
    LayoutPages empty;
    if (wanted.text)
      empty.text.emplace();
    if (wanted.markdown)
      empty.markdown.emplace();
    return empty;
  }
  const std::size_t count = source->page_count().value_or(0);
  Builder builder(wanted, options);
  for (std::size_t page = 0; page < count; ++page)
    builder.add_page(*source, page);
  return builder.finish(*source, bytes, count);
}

}  // namespace kivo::output::layout_pages
