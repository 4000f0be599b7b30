/*
 * Renders a PDF's pages into text and Markdown layouts in one pass. Builder keeps an optional page
 * builder for each wanted rendering. add_page feeds each page to every builder present, then
 * drains the pages it rendered straight into that rendering's PageText list, with lines joined.
 * finish moves the lists out. When Markdown emphasis is inverted and a second source is given,
 * finish replaces the Markdown pages with a full re-rendering from that source.
 */
#include "output/layout_pages/layout_pages.hpp"

#include <memory>
#include <utility>

namespace kivo::output::layout_pages {
namespace {

// Moves the pages a builder rendered since the last call to `out`, their lines joined.
void append_joined(std::vector<spatial::SpatialPage> rendered, std::vector<PageText>& out) {
  for (const spatial::SpatialPage& page : rendered)
    out.push_back({page.page, joined_lines(page)});
}

}  // namespace

std::string joined_lines(const spatial::SpatialPage& page) {
  // Sizing example: the lines "ab", "" and "c" need 2 separators plus 3 characters, so 5 bytes,
  // giving "ab\n\nc". A page with no lines reserves 0, which avoids the underflow of size() - 1.
  std::size_t size = page.lines.empty() ? 0 : page.lines.size() - 1;
  for (const std::string& line : page.lines)
    size += line.size();
  std::string text;
  text.reserve(size);
  for (std::size_t line_idx = 0; line_idx < page.lines.size(); ++line_idx) {
    if (line_idx > 0)
      text += '\n';
    text += page.lines[line_idx];
  }
  return text;
}

// The profiles are members declared before the optional builders, so they are already constructed
// when they are passed here.
Builder::Builder(Wanted wanted, const spatial::SpatialOptions& options) : wanted_(wanted) {
  if (wanted.text)
    text_.emplace(options, text_profile_);
  if (wanted.markdown)
    markdown_.emplace(options, markdown_profile_);
}

void Builder::add_page(spatial::PageSource& source, std::size_t page) {
  if (text_) {
    text_->add_page(source, page);
    // Draining right after each page keeps the output in the order pages were added.
    append_joined(text_->take_pages(), text_pages_);
  }
  if (markdown_) {
    markdown_->add_page(source, page);
    append_joined(markdown_->take_pages(), markdown_pages_);
  }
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
    out.text = std::move(text_pages_);
  if (markdown_) {
    // The second reading throws away the first-pass Markdown pages. The warnings of `again` are
    // taken and dropped, so only the warnings passed in are reported.
    if (again != nullptr && needs_second_reading()) {
      markdown_pages_.clear();
      append_joined(markdown_->finish(*again, page_count), markdown_pages_);
      again->take_warnings();
    }
    out.markdown = std::move(markdown_pages_);
  }
  return out;
}

LayoutPages render_from_bytes(std::span<const std::byte> bytes, Wanted wanted,
                              const spatial::SpatialOptions& options) {
  // An engine that cannot open the bytes still yields empty lists for the wanted renderings, not
  // nullopt.
  std::unique_ptr<spatial::EngineSource> source = spatial::open_engine_source(bytes);
  if (!source) {
    LayoutPages empty;
    if (wanted.text)
      empty.text.emplace();
    if (wanted.markdown)
      empty.markdown.emplace();
    return empty;
  }
  return render_from_source(*source, wanted, options);
}

LayoutPages render_from_source(spatial::EngineSource& source, Wanted wanted,
                               const spatial::SpatialOptions& options) {
  // A missing page count means zero pages, so each wanted rendering comes back as an empty list.
  const std::size_t count = source.page_count().value_or(0);
  Builder builder(wanted, options);
  for (std::size_t page = 0; page < count; ++page)
    builder.add_page(source, page);
  // The warnings are taken before finish, so anything raised during the second reading stays out
  // of them.
  std::vector<model::Warning> warnings = source.take_warnings();
  return builder.finish(std::move(warnings), count, &source);
}

}  // namespace kivo::output::layout_pages
