/*
 * Runs the Markdown pipeline end to end over fake page sources. The checks cover the
 * three-quarters inversion threshold and the signals that count as bold, and inversion applied
 * across every page wherever the heavy page sits. They also cover link and italic nesting together
 * with which pages are dropped, and the rows of the profile table.
 */
#include "output/markdown/markdown.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/spatial/fake_page_source.hpp"

namespace kivo::output::markdown {
namespace {

using spatial::PageAnnotation;
using spatial::testing::FakeChar;
using spatial::testing::FakePage;
using spatial::testing::FakePageSource;
using spatial::testing::join;
using spatial::testing::text_at;

std::vector<spatial::SpatialPage> render(std::vector<FakePage> pages) {
  FakePageSource source(std::move(pages));
  MarkdownProfile prof;
  // Renders with 40 as the first option; warnings are not collected.
  return render_document(source, spatial::SpatialOptions{40, false}, prof);
}

// A page with a bold word of bold_chars letters at the left and a regular word of regular_chars letters at the right.
FakePage bold_and_regular(std::size_t bold_chars, std::size_t regular_chars,
                          std::uint16_t bold_weight = 700, std::string bold_font = "Helvetica") {
  FakePage page;
  // The bold word sits at x 0 and the regular one at x 1000; the three spaces and the control
  // between them are not counted, so bold_and_regular(3, 1) is 3 bold of 4 counted, exactly 75
  // percent.
  page.chars = join({text_at(std::u32string(bold_chars, U'B'), 0, 0, bold_font, bold_weight),
                     text_at(U"   \x01", 700, 0),  // spaces and controls are not counted
                     text_at(std::u32string(regular_chars, U'r'), 1000, 0)});
  return page;
}

TEST(MarkdownPipeline, DominantStyleIsInverted) {
  struct Case {
    const char* name;
    FakePage page;
    bool inverted;
  };
  // The 74 percent case is 74 of 100 counted characters, and 4*74 = 296 falls short of 3*100 =
  // 300.
  const Case kCases[] = {
      {"75 percent bold inverts", bold_and_regular(3, 1), true},
      {"74 percent bold does not", bold_and_regular(74, 26), false},
      {"weight 600 counts as bold", bold_and_regular(3, 1, 600), true},
      {"bold by font name counts", bold_and_regular(3, 1, 400, "Arial-Bold"), true},
  };
  for (const Case& c : kCases) {
    const auto pages = render({c.page});
    ASSERT_EQ(pages.size(), 1u) << c.name;
    ASSERT_EQ(pages[0].lines.size(), 1u) << c.name;
    const std::string& line = pages[0].lines[0];
    // After inversion the bold word loses its markers and the regular word gains them, so the line
    // begins with a bare "B" and ends with "r**".
    if (c.inverted) {
      EXPECT_TRUE(line.starts_with("B") && line.ends_with("r**")) << c.name << ": " << line;
    } else {
      EXPECT_TRUE(line.starts_with("**B") && line.ends_with("r") && !line.ends_with("r**"))
          << c.name << ": " << line;
    }
  }
}

TEST(MarkdownPipeline, InversionIsDocumentWide) {
  // Page 0 is all bold and outweighs page 1, whose bold word therefore loses its mark.
  FakePage heavy;
  heavy.chars = text_at(std::u32string(30, U'H'), 0, 0, "Helvetica", 700);
  // Counted together: 30 bold on page 0 plus 2 bold and 2 regular on page 1 gives 32 bold of 34,
  // and 4*32 >= 3*34, so every page is inverted and the all-bold page carries no markers at all.
  const auto pages = render({heavy, bold_and_regular(2, 2)});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines, std::vector<std::string>{std::string(30, 'H')});
  EXPECT_EQ(pages[1].lines[0].rfind("BB", 0), 0u) << pages[1].lines[0];
  // The same when the heavy page comes last: the pages before it are rendered again.
  const auto reversed = render({FakePage{}, bold_and_regular(2, 2), heavy});
  ASSERT_EQ(reversed.size(), 2u);
  EXPECT_EQ(reversed[0].page, 1u);
  EXPECT_EQ(reversed[0].lines[0].rfind("BB", 0), 0u) << reversed[0].lines[0];
  EXPECT_TRUE(reversed[0].lines[0].ends_with("rr**")) << reversed[0].lines[0];
  EXPECT_EQ(reversed[1].lines, std::vector<std::string>{std::string(30, 'H')});
}

TEST(MarkdownPipeline, LinksItalicsAndMissingPages) {
  FakePage linked;
  std::vector<FakeChar> chars = join({text_at(U"see", 0, 0), text_at(U"here", 100, 0)});
  // Characters from x 100 on are italic, so "here" is italic, and the annotation's rectangle
  // covers it, making it a link as well; the expected markup puts the italic markers outside the
  // link.
  for (FakeChar& fc : chars) {
    if (fc.c.x >= 100)
      fc.c.italic = true;
  }
  linked.chars = chars;
  linked.annotations = std::vector<PageAnnotation>{
      {std::array<float, 4>{100, 0, 124, 10}, std::string("https://x.test")}};
  FakePage failing;
  failing.chars = std::nullopt;
  FakePage controls;
  controls.chars = text_at(U"\x02", 0, 0);
  // The unreadable page 0 and the empty page 2 are dropped; page 3 holds only a control character,
  // so it is kept, but it has no lines.
  const auto pages = render({failing, linked, FakePage{}, controls});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].page, 1u);
  ASSERT_EQ(pages[0].lines.size(), 1u);
  EXPECT_NE(pages[0].lines[0].find("*[here](https://x.test)*"), std::string::npos)
      << pages[0].lines[0];
  EXPECT_EQ(pages[1].page, 3u);
  EXPECT_TRUE(pages[1].lines.empty());
}

TEST(MarkdownProfileTable, HeaderAndDots) {
  MarkdownProfile prof;
  const std::string table = prof.table();
  // A zero profile prints a header with 0 pages and 0.0ms inside terminal color escapes, and each
  // phase name is padded with dots to a fixed width.
  EXPECT_EQ(table.rfind("  \x1b[35m┌─ Profile (markdown)\x1b[0m  0 pages, 0.0ms total\n", 0), 0u);
  EXPECT_NE(table.find("  \x1b[35m│\x1b[0m  font_analysis ····· "
                       "     0.0ms  (  0.0%)\n"),
            std::string::npos);
  EXPECT_NE(table.find("  \x1b[35m│\x1b[0m  style_neutralize ·· "
                       "     0.0ms  (  0.0%)\n"),
            std::string::npos);
  EXPECT_NE(table.find("  \x1b[35m└\x1b[0m  grid_render ······· "
                       "     0.0ms  (  0.0%)\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kivo::output::markdown
