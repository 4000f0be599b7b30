/*
 * Renders a PDF's pages as Markdown lines in at most two readings. PageBuilder reads each page
 * once, counting its countable, bold and italic characters while rendering it with emphasis as
 * written. finish then asks whether bold or italic covers at least three quarters of the counted
 * characters; if so, it discards those pages and reads and renders every page again with that flag
 * inverted. The per-page work is the shared spatial page pipeline, into which render_page inserts
 * a style-flipping step and the Markdown grid as the final renderer. render_document drives the
 * builder and passes on only the first reading's warnings.
 */
#include "output/markdown/markdown.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <optional>

#include "output/markdown/grid.hpp"
#include "output/markdown/words.hpp"
#include "output/spatial/engine_source.hpp"
#include "output/spatial/page_pipeline.hpp"
#include "output/spatial/profile.hpp"

namespace kivo::output::markdown {
namespace {

using Clock = std::chrono::steady_clock;
using spatial::FontTable;
using spatial::PdfChar;
using spatial::profile::add_elapsed;

constexpr std::size_t kDominantNumerator =
    3;  // a style is dominant at three quarters of the counted characters
constexpr std::size_t kDominantDenominator = 4;

struct StyleCounts {
  std::size_t total = 0;
  std::size_t bold = 0;
  std::size_t italic = 0;

  // Integer cross-multiplication stands in for a ratio: with 3 bold of 4 counted, 4*3 >= 3*4
  // inverts, while 74 of 100 gives 296 < 300 and does not. A page set with nothing counted inverts
  // nothing.
  Emphasis emphasis() const {
    if (total == 0)
      return {};
    return {kDominantDenominator * bold >= kDominantNumerator * total,
            kDominantDenominator * italic >= kDominantNumerator * total};
  }
};

// Only these four weights count as bold; any other value, such as 500 or 650, does not.
bool is_bold_weight(std::uint16_t weight) {
  return weight == 600 || weight == 700 || weight == 800 || weight == 900;
}

// Counts the page's characters other than spaces and control characters, and the bold and italic ones among them.
void count_styles(std::span<const PdfChar> chars, std::span<const spatial::FontInfo> fonts,
                  StyleCounts& counts) {
  for (const PdfChar& c : chars) {
    // Skips code points below 0x21 (the space and the C0 controls) and the C1 range 0x7F to 0x9F,
    // so neither enters the total.
    if (c.ch < 0x21 || (c.ch >= 0x7F && c.ch <= 0x9F))
      continue;
    // A font index past the table's end counts as neither bold nor italic by name, though the
    // weight or the character's own italic flag can still mark it.
    const bool name_bold = c.font < fonts.size() && fonts[c.font].bold;
    const bool name_italic = c.font < fonts.size() && fonts[c.font].italic;
    ++counts.total;
    // A bool adds 0 or 1; any one signal, from the font name or from the weight, is enough.
    counts.bold += name_bold || is_bold_weight(c.weight);
    counts.italic += name_italic || c.italic;
  }
}

std::vector<std::string> render_page(spatial::PageSource& source, std::size_t page,
                                     std::vector<PdfChar> chars, const FontTable& fonts,
                                     Emphasis emphasis, const spatial::SpatialOptions& options,
                                     MarkdownProfile& prof) {
  // Flips each word's flags when the document-wide count inverts that style, so regular words
  // carry the markup instead; in the first reading emphasis is all false, so nothing flips, but
  // the step is still timed.
  const auto neutralize_styles = [emphasis, &prof](std::vector<words::RawWord>& page_words) {
    const auto start = Clock::now();
    for (words::RawWord& w : page_words) {
      if (emphasis.invert_bold)
        w.bold = !w.bold;
      if (emphasis.invert_italic)
        w.italic = !w.italic;
    }
    add_elapsed(prof.style_neutralize, start);
  };
  // The last lambda takes the placed words by value and moves them into render_owned_page, so they
  // are handed over rather than copied.
  return spatial::page_pipeline::render_page<spatial::layout_words::Styled>(
      source, page, std::move(chars), fonts, prof, neutralize_styles,
      [&options](std::vector<placement::PlacedWord> placed,
                 std::span<const rules::RuleSegment> segments, float aspect) {
        return grid::render_owned_page(std::move(placed), segments, options, aspect);
      });
}

}  // namespace

std::string MarkdownProfile::table() const {
  // The array's size must match the number of entries listed, and the order given here is the
  // order of the table's rows.
  const std::array<spatial::profile::Phase, 12> phases = {{
      {"pdf_parse", pdf_parse},
      {"page_count", page_count_us},
      {"extract_chars", extract_chars},
      {"font_analysis", font_analysis},
      {"annotations", annotations},
      {"word_grouping", word_grouping},
      {"style_neutralize", style_neutralize},
      {"link_matching", link_matching},
      {"coord_normalize", coord_normalize},
      {"placement", placement},
      {"rules_extract", rules_extract},
      {"grid_render", grid_render},
  }};
  return spatial::profile::format_table("markdown", page_count, phases);
}

void MarkdownProfile::print_stderr() const {
  spatial::profile::write_stderr(table());
}

// fonts_ lives across every page of the first reading, so the font table it builds is shared by
// all the pages that add_page reads.
PageBuilder::PageBuilder(const spatial::SpatialOptions& options, MarkdownProfile& prof)
    : options_(options), prof_(prof), fonts_(/*styled=*/true) {}

void PageBuilder::add_page(spatial::PageSource& source, std::size_t page) {
  // A page that cannot be read yields nothing and is skipped entirely: it is neither counted nor
  // rendered.
  std::optional<std::vector<PdfChar>> chars =
      spatial::page_pipeline::read_chars(source, page, fonts_, prof_);
  if (!chars)
    return;
  const auto start = Clock::now();
  // Counting runs before the emptiness check, but an empty page adds zero to every total.
  StyleCounts page_counts;
  count_styles(*chars, fonts_.fonts(), page_counts);
  total_ += page_counts.total;
  bold_ += page_counts.bold;
  italic_ += page_counts.italic;
  add_elapsed(prof_.font_analysis, start);
  // An empty page produces no SpatialPage, so the output can have gaps in its page indices.
  if (chars->empty())
    return;
  std::vector<std::string> lines =
      render_page(source, page, std::move(*chars), fonts_, Emphasis{}, options_, prof_);
  // The original page index is kept alongside the lines, so skipped pages stay visible as gaps in
  // the indices.
  pages_.push_back({std::move(lines), static_cast<std::uint32_t>(page)});
}

Emphasis PageBuilder::emphasis() const {
  // Built from the running totals, so a call before the last page reports the count so far.
  return StyleCounts{total_, bold_, italic_}.emphasis();
}

std::vector<spatial::SpatialPage> PageBuilder::finish(spatial::PageSource& again,
                                                      std::size_t page_count) {
  const Emphasis inverted = emphasis();
  // With no dominant style, the first reading's pages are the result and nothing is read again.
  if (!inverted.invert_bold && !inverted.invert_italic)
    return std::move(pages_);
  // A dominant style: every page is read and rendered once more with that style's emphasis
  // inverted. The pages read are those of the first pass, so the same pages come out.
  pages_.clear();
  // A new font table for the second reading, kept apart from fonts_, so the font indices of its
  // characters refer to the table this reading fills.
  FontTable fonts(/*styled=*/true);
  for (std::size_t page = 0; page < page_count; ++page) {
    // Calls chars directly instead of read_chars, so the second reading's character extraction is
    // not timed in the profile.
    std::optional<std::vector<PdfChar>> chars = again.chars(page, fonts);
    // The same skip rule as add_page: unreadable and empty pages produce no output, so both
    // readings keep the same set of pages.
    if (!chars || chars->empty())
      continue;
    std::vector<std::string> lines =
        render_page(again, page, std::move(*chars), fonts, inverted, options_, prof_);
    pages_.push_back({std::move(lines), static_cast<std::uint32_t>(page)});
  }
  return std::move(pages_);
}

std::vector<spatial::SpatialPage> render_document(spatial::PageSource& source,
                                                  const spatial::SpatialOptions& options,
                                                  MarkdownProfile& prof,
                                                  std::vector<model::Warning>* warnings) {
  auto start = Clock::now();
  // A failed page count becomes 0, so the document renders to no pages.
  const std::size_t count = source.page_count().value_or(0);
  prof.page_count = count;
  add_elapsed(prof.page_count_us, start);

  PageBuilder builder(options, prof);
  for (std::size_t page = 0; page < count; ++page)
    builder.add_page(source, page);
  // The problems of the pages are those of the first reading; a second one repeats them.
  std::vector<model::Warning> first_reading = source.take_warnings();
  if (warnings != nullptr)
    std::ranges::move(first_reading, std::back_inserter(*warnings));
  std::vector<spatial::SpatialPage> pages = builder.finish(source, count);
  // Whatever the second reading reported is discarded, leaving the source with no warnings
  // pending.
  source.take_warnings();
  return pages;
}

std::vector<spatial::SpatialPage> render_from_bytes(std::span<const std::byte> bytes,
                                                    const spatial::SpatialOptions& options,
                                                    std::vector<model::Warning>* warnings) {
  MarkdownProfile prof;
  const auto start = Clock::now();
  std::unique_ptr<spatial::PageSource> source = spatial::open_engine_source(bytes);
  // If the source cannot be opened the result is empty, with no warnings and no profile printed.
  if (!source)
    return {};
  // pdf_parse is recorded only once opening has succeeded.
  add_elapsed(prof.pdf_parse, start);
  std::vector<spatial::SpatialPage> pages = render_document(*source, options, prof, warnings);
  if (options.profile)
    prof.print_stderr();
  return pages;
}

}  // namespace kivo::output::markdown
