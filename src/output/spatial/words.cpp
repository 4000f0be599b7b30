/*
 * Turns a page's characters into plain-text words: runs are built unstyled with per-character link
 * indices, then each run becomes a RawWord carrying its link rectangle's URI. Adjacent placed
 * words are also merged across font changes by delegating to word_merge::merge_adjacent with the
 * flag false.
 */
#include "output/spatial/words.hpp"

#include "output/spatial/placement.hpp"
#include "output/spatial/word_merge.hpp"
#include "output/spatial/word_runs.hpp"

namespace kivo::output::spatial::words {

std::vector<RawWord> group_chars_into_words(std::span<const PdfChar> chars,
                                            std::span<const FontInfo> fonts,
                                            std::span<const page_steps::LinkRect> links) {
  std::vector<word_runs::Run> runs =
      word_runs::build_runs(chars, fonts, /*styled=*/false, page_steps::char_links(chars, links));
  std::vector<RawWord> out;
  out.reserve(runs.size());
  for (word_runs::Run& r : runs) {
    std::optional<std::string> link;
    // A negative index or one past the end of links leaves the word without a link.
    if (r.link >= 0 && static_cast<std::size_t>(r.link) < links.size())
      link = links[static_cast<std::size_t>(r.link)].uri;
    // The run's text is moved out, since runs is not read again after this loop.
    out.push_back({std::move(r.text), std::move(link), r.x, r.y, r.width, r.height, r.leading_space,
                   r.trailing_space});
  }
  return out;
}

std::vector<placement::PlacedText> merge_cross_font_adjacent_placed(
    std::vector<placement::PlacedText> placed, std::size_t columns) {
  return word_merge::merge_adjacent<placement::PlacedText, false>(std::move(placed), columns);
}

}  // namespace kivo::output::spatial::words
