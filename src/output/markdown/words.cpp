/*
 * Turns a page's characters into styled words through the shared word-run builder, with styles
 * kept and each character's link attached. Each run's link index is resolved into its URI.
 * Adjacent placed words are merged by the shared word merge over the grid's column count.
 */
#include "output/markdown/words.hpp"

#include "output/markdown/placement.hpp"
#include "output/spatial/word_merge.hpp"
#include "output/spatial/word_runs.hpp"

namespace kivo::output::markdown::words {

namespace word_runs = spatial::word_runs;

std::vector<RawWord> group_chars_into_words(std::span<const spatial::PdfChar> chars,
                                            std::span<const spatial::FontInfo> fonts,
                                            std::span<const spatial::page_steps::LinkRect> links) {
  std::vector<word_runs::Run> runs = word_runs::build_runs(
      chars, fonts, /*styled=*/true, spatial::page_steps::char_links(chars, links));
  std::vector<RawWord> out;
  out.reserve(runs.size());
  for (word_runs::Run& r : runs) {
    std::optional<std::string> link;
    // A negative link index or one past the end of links leaves the word with no link.
    if (r.link >= 0 && static_cast<std::size_t>(r.link) < links.size())
      link = links[static_cast<std::size_t>(r.link)].uri;
    out.push_back({std::move(r.text), std::move(link), r.x, r.y, r.width, r.height, r.bold,
                   r.italic, r.leading_space, r.trailing_space});
  }
  return out;
}

std::vector<placement::PlacedWord> merge_cross_font_adjacent_placed(
    std::vector<placement::PlacedWord> placed, std::size_t columns) {
  // The true template argument selects the merge's variant for words whose font differs, as the
  // function's name states; the merge is given the grid's column count.
  return spatial::word_merge::merge_adjacent<placement::PlacedWord, true>(std::move(placed),
                                                                          columns);
}

}  // namespace kivo::output::markdown::words
