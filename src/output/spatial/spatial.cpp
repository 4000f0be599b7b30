#include "output/spatial/spatial.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "output/rules/normalize.hpp"
#include "output/spatial/engine_source.hpp"
#include "output/spatial/grid.hpp"
#include "output/spatial/page_steps.hpp"
#include "output/spatial/placement.hpp"
#include "output/spatial/words.hpp"

namespace kivo::output::spatial {
namespace {

using Clock = std::chrono::steady_clock;
using profile::add_elapsed;

std::vector<std::string> render_page(PageSource& source, std::size_t page,
                                     std::vector<PdfChar> chars, const FontTable& fonts,
                                     const SpatialOptions& options, SpatialProfile& prof) {
  const std::uint8_t turns = page_steps::upright_turns(chars);
  page_steps::turn_chars(chars, turns);

  auto start = Clock::now();
  auto annotations = source.annotations(page).value_or(std::vector<PageAnnotation>{});
  page_steps::turn_annotations(annotations, turns);
  const std::vector<page_steps::LinkRect> links = page_steps::link_rects(std::move(annotations));
  add_elapsed(prof.annotations, start);

  start = Clock::now();
  std::vector<words::RawWord> page_words =
      words::group_chars_into_words(chars, fonts.fonts(), links);
  chars = {};
  add_elapsed(prof.word_grouping, start);

  // Links were matched character by character while the words were built.

  start = Clock::now();
  const std::vector<rules::RuleSegment> segments = page_steps::page_segments(source, page, turns);
  add_elapsed(prof.rules_extract, start);

  start = Clock::now();
  const page_steps::PageFrame frame = page_steps::frame_of(page_words, segments);
  add_elapsed(prof.coord_normalize, start);

  start = Clock::now();
  const std::vector<placement::PlacedText> placed =
      placement::place_words(page_words, frame.min_x, frame.x_span, frame.min_y, frame.y_span);
  add_elapsed(prof.placement, start);

  start = Clock::now();
  const std::vector<rules::RuleSegment> unit_segments = rules::normalize::normalize_segments(
      segments, frame.min_x, frame.min_y, frame.x_span, frame.y_span);
  add_elapsed(prof.rules_extract, start);

  start = Clock::now();
  std::vector<std::string> lines =
      grid::render_page(placed, unit_segments, options, frame.y_span / frame.x_span);
  add_elapsed(prof.grid_render, start);
  return lines;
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
  const auto start = Clock::now();
  FontTable fonts(/*styled=*/false);
  std::optional<std::vector<PdfChar>> chars = source.chars(page, fonts);
  if (!chars)
    return;
  add_elapsed(prof_.extract_chars, start);
  if (chars->empty())
    return;
  std::vector<std::string> lines =
      render_page(source, page, std::move(*chars), fonts, options_, prof_);
  pages_.push_back({std::move(lines), static_cast<std::uint32_t>(page)});
}

std::vector<SpatialPage> render_document(PageSource& source, const SpatialOptions& options,
                                         SpatialProfile& prof) {
  const auto start = Clock::now();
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
  add_elapsed(prof.pdf_parse, start);
  std::vector<SpatialPage> pages = render_document(*source, options, prof);
  if (warnings != nullptr)
    std::ranges::move(source->take_warnings(), std::back_inserter(*warnings));
  if (options.profile)
    prof.print_stderr();
  return pages;
}

}  // namespace kivo::output::spatial
