/*
 * Checks the Markdown grid's row renderer against a table of cases and runs one page-level check
 * of render_page. Each row case pairs a row's cells and its formatted runs with the line it must
 * produce, or with nothing for a blank row. The helpers take inclusive first and last columns and
 * turn them into the half-open start and end that FormattedRun holds.
 */
#include "output/markdown/grid.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kivo::output::markdown {
namespace {

using grid::FormattedRun;

// bold(8, 11) covers columns 8 through 11 and yields start 8, end 12, because end is the column
// after the last one.
FormattedRun bold(std::size_t first, std::size_t last) {
  return {std::nullopt, first, last + 1, true, false};
}
FormattedRun italic(std::size_t first, std::size_t last) {
  return {std::nullopt, first, last + 1, false, true};
}
FormattedRun both(std::size_t first, std::size_t last) {
  return {std::nullopt, first, last + 1, true, true};
}
// A link run is never italic here; is_bold only serves the case where a bold link nests "**"
// around "[...](url)".
FormattedRun link(std::size_t first, std::size_t last, std::string url, bool is_bold = false) {
  return {std::move(url), first, last + 1, is_bold, false};
}

TEST(MarkdownGrid, RenderRow) {
  struct Case {
    const char* name;
    std::u32string cells;
    std::vector<FormattedRun> runs;
    std::optional<std::string> want;
  };
  // In "Hello   world" with bold at 8..12, the opening "**" fills two of the three blanks before
  // the word, so "w" stays at column 8; the gap cases pin the merge limit, since four blanks
  // between runs of one style still share a pair and five do not.
  const Case kCases[] = {
      {"blank row", U"   ", {}, std::nullopt},
      {"no runs", U"  plain   ", {}, "  plain"},
      {"one blank replaced, one repaid",
       U"This is bold text",
       {bold(8, 11)},
       "This is **bold** text"},
      {"three blanks before", U"Hello   world", {bold(8, 12)}, "Hello **world**"},
      {"two blanks before", U"Hello  world", {bold(7, 11)}, "Hello **world**"},
      {"link", U"see here now", {link(4, 7, "u")}, "see [here](u) now"},
      {"link with room around it", U"see  here     now", {link(5, 8, "u")}, "see [here](u) now"},
      {"runs one blank apart merge",
       U"A bold word   end",
       {bold(2, 5), bold(7, 10)},
       "A **bold word** end"},
      {"different styles stay apart",
       U"A bold word   end",
       {bold(2, 5), italic(7, 10)},
       "A **bold** *word* end"},
      {"bold italic nests", U"x    both   y", {both(5, 8)}, "x ***both*** y"},
      {"bold link nests", U"x    word   y", {link(5, 8, "u", true)}, "x **[word](u)** y"},
      {"run at column 0", U"bold", {bold(0, 3)}, "**bold**"},
      {"gap of two merges", U"ab  cd", {bold(0, 1), bold(4, 5)}, "**ab  cd**"},
      {"gap of four merges", U"ab    cd", {bold(0, 1), bold(6, 7)}, "**ab    cd**"},
      {"gap of five stays apart, a blank between the pairs",
       U"ab     cd",
       {bold(0, 1), bold(7, 8)},
       "**ab** **cd**"},
      {"a heading number and its title share one pair",
       U"1.   Introduction",
       {bold(0, 1), bold(5, 16)},
       "**1.   Introduction**"},
      {"a closing marker after punctuation keeps the blank before the next word",
       U"See Code, the manual",
       {italic(4, 8)},
       "See *Code,* the manual"},
      {"runs apart by a word of another style do not merge",
       U"ab x cd",
       {bold(0, 1), bold(5, 6)},
       "**ab** x **cd**"},
      {"run beyond the trimmed text gets no markers", U"abc      ", {bold(3, 5)}, "abc"},
      {"same link merges across the blank",
       U"abc def",
       {link(0, 2, "u"), link(4, 6, "u")},
       "[abc def](u)"},
      {"different links stay apart",
       U"abc   def",
       {link(0, 2, "u"), link(6, 8, "v")},
       "[abc](u) [def](v)"},
      {"runs sorted by start", U"ab   cd", {bold(5, 6), italic(0, 1)}, "*ab* **cd**"},
      {"runs of one style touching share one pair",
       U"(x,y)",
       {italic(1, 1), italic(2, 2), italic(3, 3)},
       "(*x,y*)"},
      {"a comma and a blank between runs of one style take theirs",
       U"(x, y) bind",
       {italic(1, 1), italic(4, 4)},
       "(*x, y*) bind"},
      {"an italic comma between italic runs opens no markers of its own",
       U"(x, y) bind",
       {italic(1, 1), italic(2, 2), italic(4, 4)},
       "(*x, y*) bind"},
      {"punctuation between plain words stays plain", U"ab , cd", {italic(3, 3)}, "ab , cd"},
      {"a digit between runs keeps them apart",
       U"(e1 + e2)",
       {italic(1, 1), italic(6, 6)},
       "(*e*1 + *e*2)"},
      {"a punctuation run beside a run of its style joins it",
       U"#   Executed",
       {bold(0, 0), bold(4, 11)},
       "**#   Executed**"},
      {"a lone punctuation run stays plain",
       U"{gal,bz}@a",
       {italic(0, 0), italic(7, 7)},
       "{gal,bz}@a"},
      {"a part closing inside a word is repaid by the blanks after the word",
       U"08    33",
       {bold(0, 0), bold(6, 7)},
       "**0**8 **33**"},
      {"punctuation between runs of different styles stays plain",
       U"ab, cd",
       {italic(0, 1), bold(4, 5)},
       "*ab*, **cd**"},
  };
  // The case name goes into each failure message, so a failing row can be told apart from the
  // others in the table.
  for (const Case& c : kCases)
    EXPECT_EQ(grid::render_row(c.cells, c.runs), c.want) << c.name;
}

// A word at (x, y) in the unit frame with a small fixed size; only its text, position, bold flag
// and link vary, and every other flag stays off.
placement::PlacedWord word(std::string t, float x, float y, bool is_bold,
                           std::optional<std::string> url = std::nullopt) {
  return {std::move(t), std::move(url), x,     y,     0.01f, 0.01f,
          is_bold,      false,          false, false, false, {}};
}

TEST(MarkdownGrid, RenderPageMarksWordsAndNeverAppendsUrls) {
  // "Title" is bold on row 0, and "see" and the linked "here" share row 1.
  const std::vector<placement::PlacedWord> placed = {
      word("Title", 0, 0, true), word("see", 0, 1.0f, false),
      word("here", 0.5f, 1.0f, false, "https://x.test")};
  // The expected line has "h" at column 10, half of the 20 given in the options, with "[" in the
  // blank before it; the URL appears only inside the link markup, with no suffix after the line.
  const std::vector<std::string> want = {"**Title**", "see      [here](https://x.test)"};
  EXPECT_EQ(grid::render_page(placed, {}, spatial::SpatialOptions{20, false}, 1.0f), want);
  // With no words at all the page yields no lines, not a list of blank ones.
  EXPECT_TRUE(grid::render_page({}, {}, spatial::SpatialOptions{20, false}, 1.0f).empty());
}

}  // namespace
}  // namespace kivo::output::markdown
