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

bool Builder::needs_second_reading() const {
  if (!markdown_)
    return false;
  const markdown::Emphasis emphasis = markdown_->emphasis();
  return emphasis.invert_bold || emphasis.invert_italic;
}

LayoutPages Builder::finish(std::vector<model::Warning> warnings, std::size_t page_count,
                            spatial::PageSource* again) {
  LayoutPages out;
  out.warnings = std::move(warnings);
  if (text_)
    out.text = text_->take_pages();
  if (markdown_) {
    out.markdown =
        again != nullptr ? markdown_->finish(*again, page_count) : markdown_->take_pages();
    if (again != nullptr)
      again->take_warnings();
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
  std::vector<model::Warning> warnings = source->take_warnings();
  return builder.finish(std::move(warnings), count, source.get());
}

}  // namespace kivo::output::layout_pages
