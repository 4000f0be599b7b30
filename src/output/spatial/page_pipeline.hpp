#pragma once
// The page pipeline of both layout renderers, told once: a page's characters turned upright, its
// link rectangles, its words, its rulings, its frame, the words placed and the rulings normalised
// into the frame, and the variant's grid. Internal to the layout renderers; output::spatial and
// output::markdown run it with their own style and grid.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/rules/normalize.hpp"
#include "output/spatial/layout_words.hpp"
#include "output/spatial/page_chars.hpp"
#include "output/spatial/page_source.hpp"
#include "output/spatial/page_steps.hpp"
#include "output/spatial/profile.hpp"
#include "output/spatial/vertical_tiers.hpp"

namespace kivo::output::spatial::page_pipeline {

// Reads the page's characters with fonts; the time goes to prof.extract_chars when they could be
// read. Nothing when they cannot.
template <class Profile>
std::optional<std::vector<PdfChar>> read_chars(PageSource& source, std::size_t page,
                                               FontTable& fonts, Profile& prof) {
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::vector<PdfChar>> chars = source.chars(page, fonts);
  if (chars)
    profile::add_elapsed(prof.extract_chars, start);
  return chars;
}

// The lines of one page from its characters (read with fonts), its annotations and rulings read
// from source. adjust_words(words) may change the words before they are placed (the Markdown
// style inversion times itself); render_grid(placed, unit_segments, aspect) lays out the placed
// words, which it takes over. Each step's time goes to its phase in prof.
template <class Style, class Profile, class AdjustWords, class RenderGrid>
std::vector<std::string> render_page(PageSource& source, std::size_t page,
                                     std::vector<PdfChar> chars, const FontTable& fonts,
                                     Profile& prof, AdjustWords&& adjust_words,
                                     RenderGrid&& render_grid) {
  using Clock = std::chrono::steady_clock;
  using profile::add_elapsed;
  const std::uint8_t turns = page_steps::upright_turns(chars);
  page_steps::turn_chars(chars, turns);
  const std::vector<vertical_tiers::Tier> tiers = vertical_tiers::find_tiers(chars, turns);
  vertical_tiers::stack_chars(chars, tiers);

  auto start = Clock::now();
  auto annotations = source.annotations(page).value_or(std::vector<PageAnnotation>{});
  page_steps::turn_annotations(annotations, turns);
  const std::vector<page_steps::LinkRect> links = page_steps::link_rects(std::move(annotations));
  add_elapsed(prof.annotations, start);

  // Links are matched character by character while the words are built.
  start = Clock::now();
  std::vector<layout_words::RawWord<Style>> words =
      layout_words::group_chars_into_words<Style>(chars, fonts.fonts(), links);
  chars = {};
  add_elapsed(prof.word_grouping, start);
  adjust_words(words);

  start = Clock::now();
  std::vector<rules::RuleSegment> segments = page_steps::page_segments(source, page, turns);
  vertical_tiers::stack_segments(segments, tiers);
  add_elapsed(prof.rules_extract, start);

  start = Clock::now();
  const page_steps::PageFrame frame = page_steps::frame_of(words, segments);
  add_elapsed(prof.coord_normalize, start);

  start = Clock::now();
  std::vector<layout_words::PlacedWord<Style>> placed = layout_words::place_words<Style>(
      std::move(words), frame.min_x, frame.x_span, frame.min_y, frame.y_span);
  add_elapsed(prof.placement, start);

  start = Clock::now();
  const std::vector<rules::RuleSegment> unit_segments = rules::normalize::normalize_segments(
      segments, frame.min_x, frame.min_y, frame.x_span, frame.y_span);
  add_elapsed(prof.rules_extract, start);

  start = Clock::now();
  std::vector<std::string> lines =
      render_grid(std::move(placed), unit_segments, frame.y_span / frame.x_span);
  add_elapsed(prof.grid_render, start);
  return lines;
}

}  // namespace kivo::output::spatial::page_pipeline
