/*
 * Drives the plain-text renderer over a PDF's pages. render_from_bytes opens the bytes as a page
 * source and times that as pdf_parse. It then hands the source to render_document, which reads the
 * page count and feeds every index in ascending order to a PageBuilder. Each page, whether from
 * the builder or from render_one_page, reads its characters with a fresh unstyled font table and
 * is dropped when none come back. The remaining pages go through the shared page pipeline, whose
 * last step renders the placed words and rule segments into grid lines; one SpatialProfile passed
 * by reference gathers the timings.
 */
#include "output/spatial/spatial.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "output/spatial/engine_source.hpp"
#include "output/spatial/grid.hpp"
#include "output/spatial/page_pipeline.hpp"
#include "output/spatial/words.hpp"

namespace kivo::output::spatial {
namespace {

using Clock = std::chrono::steady_clock;
using profile::add_elapsed;

std::vector<std::string> render_page(PageSource& source, std::size_t page,
                                     std::vector<PdfChar> chars, const FontTable& fonts,
                                     const SpatialOptions& options, SpatialProfile& prof) {
  // Uses the Plain word layout with a word hook that does nothing, so words reach placement as
  // grouped. The final step turns placed words, rule segments and the aspect into lines under the
  // caller's options.
  return page_pipeline::render_page<layout_words::Plain>(
      source, page, std::move(chars), fonts, prof, [](std::vector<words::RawWord>&) {},
      [&options](std::vector<placement::PlacedText> placed,
                 std::span<const rules::RuleSegment> segments, float aspect) {
        return grid::render_owned_page(std::move(placed), segments, options, aspect);
      });
}

}  // namespace

std::optional<SpatialPage> render_page_from_bytes(std::span<const std::byte> bytes,
                                                  std::size_t page, const SpatialOptions& options) {
  std::unique_ptr<PageSource> source = open_engine_source(bytes);
  if (!source)
    return std::nullopt;
  return render_one_page(*source, page, options);
}

std::optional<SpatialPage> render_one_page(PageSource& source, std::size_t page,
                                           const SpatialOptions& options) {
  SpatialProfile prof;
  // Reads the characters straight from source instead of through page_pipeline::read_chars, so
  // character extraction here adds to a profile that is discarded on return.
  if (!source.has_page(page))
    return std::nullopt;
  FontTable fonts(/*styled=*/false);
  std::optional<std::vector<PdfChar>> chars = source.chars(page, fonts);
  if (!chars || chars->empty())
    return std::nullopt;
  std::vector<std::string> lines =
      render_page(source, page, std::move(*chars), fonts, options, prof);
  return SpatialPage{std::move(lines), static_cast<std::uint32_t>(page)};
}

PageBuilder::PageBuilder(const SpatialOptions& options, SpatialProfile& prof)
    : options_(options), prof_(prof) {}

void PageBuilder::add_page(PageSource& source, std::size_t page) {
  FontTable fonts(/*styled=*/false);
  // A failed read (nullopt) and a page without characters are both skipped, which is why pages_
  // can lack indexes.
  std::optional<std::vector<PdfChar>> chars = page_pipeline::read_chars(source, page, fonts, prof_);
  if (!chars || chars->empty())
    return;
  std::vector<std::string> lines =
      render_page(source, page, std::move(*chars), fonts, options_, prof_);
  pages_.push_back({std::move(lines), static_cast<std::uint32_t>(page)});
}

std::vector<SpatialPage> render_document(PageSource& source, const SpatialOptions& options,
                                         SpatialProfile& prof) {
  const auto start = Clock::now();
  // A page count that cannot be read counts as zero pages: no page is visited, and prof.page_count
  // stays 0.
  const std::size_t count = source.page_count().value_or(0);
  prof.page_count = count;
  add_elapsed(prof.page_count_us, start);

  PageBuilder builder(options, prof);
  for (std::size_t page = 0; page < count; ++page)
    builder.add_page(source, page);
  return builder.take_pages();
}

std::vector<SpatialPage> render_from_bytes(std::span<const std::byte> bytes,
                                           const SpatialOptions& options,
                                           std::vector<model::Warning>* warnings) {
  SpatialProfile prof;
  const auto start = Clock::now();
  std::unique_ptr<PageSource> source = open_engine_source(bytes);
  if (!source)
    return {};
  // pdf_parse is added only after a successful open; a failed open returns an empty list before
  // any timing is printed.
  add_elapsed(prof.pdf_parse, start);
  std::vector<SpatialPage> pages = render_document(*source, options, prof);
  // Warnings are taken once, after every page has been read, so they cover the whole document.
  if (warnings != nullptr)
    std::ranges::move(source->take_warnings(), std::back_inserter(*warnings));
  if (options.profile)
    prof.print_stderr();
  return pages;
}

}  // namespace kivo::output::spatial
