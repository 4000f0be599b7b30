/*
 * Tests the plain-text pipeline over fake page sources, together with several of its steps called
 * directly and the exact text of the profile table. Most cases build FakePage values (characters,
 * annotations, lines, rects) and run them through render, which calls render_document with the
 * given options and a profile that is then discarded. The cases cover which pages are kept, link
 * matching by character centre, page-frame bounds, column alignment, turned text, the vote on
 * upright turns, bounded output on non-finite or huge geometry, and the layout of the timing
 * table.
 */
#include "output/spatial/spatial.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/spatial/fake_page_source.hpp"
#include "output/spatial/page_steps.hpp"
#include "output/spatial/words.hpp"

namespace kivo::output::spatial {
namespace {

using testing::FakePage;
using testing::FakePageSource;
using testing::join;
using testing::text_at;

// Indexes in the result are positions in `pages`, so a test can tell which fake page produced each
// rendered one.
std::vector<SpatialPage> render(std::vector<FakePage> pages, SpatialOptions options = {}) {
  FakePageSource source(std::move(pages));
  SpatialProfile prof;
  return render_document(source, options, prof);
}

TEST(SpatialPipeline, PagesPresentOnlyWithCharacters) {
  FakePage blank;
  FakePage failing;
  failing.chars = std::nullopt;
  FakePage controls;
  controls.chars = text_at(U"\x01\x02", 0, 0);
  FakePage text;
  text.chars = text_at(U"Hello", 0, 0);
  // Of blank, text, failing and controls, only indexes 1 and 3 come back. The control characters
  // keep page 3 present, yet they render no line.
  const auto pages = render({blank, text, failing, controls});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].page, 1u);
  EXPECT_EQ(pages[0].lines, std::vector<std::string>{"Hello"});
  EXPECT_EQ(pages[1].page, 3u);
  EXPECT_TRUE(pages[1].lines.empty());
}

TEST(SpatialPipeline, UnreadablePageCountGivesNoPages) {
  FakePage text;
  text.chars = text_at(U"Hello", 0, 0);
  // count_fails makes the page count unreadable, so even a page with text yields nothing.
  FakePageSource source({text}, /*count_fails=*/true);
  SpatialProfile prof;
  EXPECT_TRUE(render_document(source, {}, prof).empty());
  EXPECT_EQ(prof.page_count, 0u);
}

// The rectangle is (x0, y0, x1, y1) in page units, paired with the URI of the link.
PageAnnotation link(float x0, float y0, float x1, float y1, std::string uri) {
  return {std::array<float, 4>{x0, y0, x1, y1}, std::move(uri)};
}

// An integer from 0 to 99, finite unlike most values of the odd table below.
float pick_safe(std::mt19937& random) {
  return static_cast<float>(random() % 100);
}

// The line with runs of blanks squeezed to one: where words stand in the grid is not the point.
std::string squeezed(const std::string& line) {
  // For example, "Go   <u>" becomes "Go <u>"; a blank is dropped only when the previous output
  // character is already a blank.
  std::string out;
  for (char ch : line) {
    if (ch == ' ' && !out.empty() && out.back() == ' ')
      continue;
    out += ch;
  }
  return out;
}

TEST(SpatialPipeline, LinkMatching) {
  // "Go" spans x 0..12 and y 0..10: the centre of "G" is (3, 5), of "o" (9, 5). A character is
  // linked when its centre lies in the rectangle.
  struct Case {
    const char* name;
    std::vector<PageAnnotation> annotations;
    std::string want;
  };
  // "Go" has centres at x 3 and 9. A rectangle from x 10 leaves both out, while one starting at
  // (3, 5) takes in G's centre because edges count. A linked word prints as its text followed by
  // the URI in angle brackets.
  const Case kCases[] = {
      {"centres on the edge match", {link(3, 5, 20, 20, "edge")}, "Go <edge>"},
      {"earlier annotation wins",
       {link(0, 0, 20, 20, "first"), link(0, 0, 20, 20, "second")},
       "Go <first>"},
      {"reversed rectangle never matches", {link(20, 20, 0, 0, "rev")}, "Go"},
      {"no rectangle", {{std::nullopt, std::string("x")}}, "Go"},
      {"not a URI action", {{std::array<float, 4>{0, 0, 20, 20}, std::nullopt}}, "Go"},
      {"centres outside", {link(10, 0, 20, 20, "out")}, "Go"},
  };
  for (const Case& c : kCases) {
    FakePage page;
    page.chars = text_at(U"Go", 0, 0);
    page.annotations = c.annotations;
    const auto pages = render({page});
    ASSERT_EQ(pages.size(), 1u) << c.name;
    ASSERT_EQ(pages[0].lines.size(), 1u) << c.name;
    EXPECT_EQ(squeezed(pages[0].lines[0]), c.want) << c.name;
  }
  // A rectangle over the last word of a line links that word alone: the run is cut at its edge.
  FakePage partial;
  // At 6 units per character, "site" begins at index 9 and spans x 54 to 78. The rectangle holds
  // its centres 57, 63, 69 and 75, but not the centre 51 of the blank before it.
  partial.chars = text_at(U"Read the site now", 0, 0);
  partial.annotations = std::vector<PageAnnotation>{link(54, 0, 78, 10, "s")};
  std::vector<PdfChar> chars;
  for (const testing::FakeChar& fc : *partial.chars)
    chars.push_back(fc.c);
  // The run is cut only at the link's edges: "Read the" stays one word with its inner blank, and
  // "now" stays unlinked.
  const std::vector<words::RawWord> cut =
      words::group_chars_into_words(chars, {}, page_steps::link_rects(*partial.annotations));
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0].text, "Read the");
  EXPECT_FALSE(cut[0].link.has_value());
  EXPECT_EQ(cut[1].text, "site");
  EXPECT_EQ(cut[1].link, std::optional<std::string>("s"));
  EXPECT_EQ(cut[2].text, "now");
  EXPECT_FALSE(cut[2].link.has_value());
  EXPECT_EQ(squeezed(render({partial})[0].lines[0]), "Read the site now <s>");
  FakePage failing_annotations;
  failing_annotations.chars = text_at(U"Go", 0, 0);
  // Annotations that cannot be read leave the text rendered without links.
  failing_annotations.annotations = std::nullopt;
  EXPECT_EQ(render({failing_annotations})[0].lines, std::vector<std::string>{"Go"});
}

TEST(SpatialPipeline, PageFrame) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Two extents of zero size at (5, 7) still give spans of 1, keeping the frame from collapsing to
  // zero width or height.
  const std::vector<page_steps::Extent> at_a_point = {{5, 7, 0, 0}, {5, 7, 0, 0}};
  page_steps::PageFrame f = page_steps::page_frame(at_a_point, {});
  EXPECT_EQ(f.min_x, 5.0f);
  EXPECT_EQ(f.min_y, 7.0f);
  EXPECT_EQ(f.x_span, 1.0f);
  EXPECT_EQ(f.y_span, 1.0f);

  const std::vector<page_steps::Extent> word = {{10, 20, 30, 10}};
  // The segment with an infinite end is left out of the frame, while the finite one stretches it
  // from x 0 to 100. It also moves min_y to 5, and the word's bottom at 20 + 10 gives y_span 30 −
  // 5 = 25.
  const std::vector<rules::RuleSegment> segments = {{0, 5, kInf, 5}, {0, 5, 100, 5}};
  f = page_steps::page_frame(word, segments);
  EXPECT_EQ(f.min_x, 0.0f);
  EXPECT_EQ(f.min_y, 5.0f);
  EXPECT_EQ(f.x_span, 100.0f);
  EXPECT_EQ(f.y_span, 25.0f);
}

TEST(SpatialPipeline, TwoColumnsAndTwoLines) {
  FakePage page;
  page.chars = join({text_at(U"Left one", 0, 100), text_at(U"Right one", 300, 100),
                     text_at(U"Left two", 0, 80), text_at(U"Right two", 300, 80)});
  const auto pages = render({page}, SpatialOptions{60, false});
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].lines.size(), 2u);
  // Both right-hand words start in the same column, and the left column starts at column 0.
  EXPECT_EQ(pages[0].lines[0].find("Right one"), pages[0].lines[1].find("Right two"));
  EXPECT_EQ(pages[0].lines[0].rfind("Left one", 0), 0u);
}

// Characters of text written upward (a quarter turn counter-clockwise): each advances along y.
std::vector<testing::FakeChar> upward(std::u32string_view text, float x, float y) {
  std::vector<testing::FakeChar> out;
  for (char32_t ch : text) {
    out.push_back({PdfChar{ch, x - 10.0f, y, 10.0f, 6.0f, 0, 400, false, 1}, "Helvetica"});
    y += 6.0f;
  }
  return out;
}

TEST(SpatialPipeline, TurnedTextIsRenderedUpright) {
  FakePage page;
  // Read with the head tilted left, the next line lies to the right.
  page.chars = join({upward(U"First line", 100, 0), upward(U"Second", 120, 0)});
  // The box x 85–100, y 0–30 holds the five centres of "First" (x 95, y 3 to 27) but not the
  // blank's centre at y 33.
  page.annotations =
      std::vector<PageAnnotation>{link(85, 0, 100, 30, "u")};  // over "First", in unturned space
  const auto pages = render({page});
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].lines.size(), 2u);
  EXPECT_EQ(squeezed(pages[0].lines[0]), "First line <u>");  // the link covers "First" alone
  EXPECT_EQ(pages[0].lines[1], "Second");
}

TEST(SpatialPipeline, UprightTurnsVote) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> turns;
    std::uint8_t want;
  };
  // In the tie {2, 1}, the smaller turn count, 1, is chosen. The appended blank carries 2 turns,
  // yet "no characters" still expects 0.
  const Case kCases[] = {
      {"no characters", {}, 0},
      {"upright", {0, 0, 1}, 0},
      {"turned majority", {3, 3, 0}, 3},
      {"tie keeps fewer", {2, 1}, 1},
  };
  for (const Case& c : kCases) {
    std::vector<PdfChar> chars;
    for (std::uint8_t t : c.turns)
      chars.push_back(PdfChar{U'a', 0, 0, 1, 1, 0, 400, false, t});
    chars.push_back(PdfChar{U' ', 0, 0, 1, 1, 0, 400, false, 2});  // spaces do not vote
    EXPECT_EQ(page_steps::upright_turns(chars), c.want) << c.name;
  }
}

TEST(SpatialPipeline, DegenerateGeometryStaysBounded) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Values mix NaN, infinities, signed zeros, huge, tiny and ordinary numbers; each character
  // draws its four box values from this table.
  const float odd[] = {kNan, -kNan, kInf, -kInf, 0.0f, -0.0f, 1e30f, -1e30f, 1e-30f, 3.0f, 500.0f};
  std::mt19937 random(7);  // fixed start value: the same pages every run
  std::vector<FakePage> pages;
  for (int page_idx = 0; page_idx < 60; ++page_idx) {
    FakePage page;
    std::vector<testing::FakeChar> chars;
    for (int idx = 0; idx < 40; ++idx) {
      const auto pick = [&] { return odd[random() % std::size(odd)]; };
      chars.push_back({PdfChar{static_cast<char32_t>(U'a' + random() % 3), pick(), pick(), pick(),
                               pick(), 0, 700, false, static_cast<std::uint8_t>(random() % 4)},
                       random() % 2 ? "F-Bold" : "ABCDEF+G"});
    }
    page.chars = std::move(chars);
    page.annotations = std::vector<PageAnnotation>{link(pick_safe(random), 0, kInf, kNan, "u")};
    page.lines = {{kNan, 0, kInf, 0, 1, true}, {0, 0, 1e30f, 0, 1, true}};
    page.rects = {{-kInf, 0, 5, 5, 1, true}, {0, 0, 1e30f, 1e30f, 1, true}};
    pages.push_back(std::move(page));
  }
  // Runs the pages with 0, 7 and 2^40 as the first option value; output must stay within 500 lines
  // of fewer than 100,000 bytes.
  for (std::size_t cols : {std::size_t{0}, std::size_t{7}, std::size_t{1} << 40}) {
    const auto result = render(pages, SpatialOptions{cols, false});
    // Every page has 40 letters from 'a' to 'c', so none is dropped despite broken boxes.
    EXPECT_EQ(result.size(), pages.size());
    for (const SpatialPage& p : result) {
      EXPECT_LE(p.lines.size(), 500u);
      for (const std::string& line : p.lines)
        EXPECT_LT(line.size(), 100'000u);
    }
  }
}

TEST(SpatialProfileTable, Layout) {
  SpatialProfile prof;
  // All phases are zero here, so the total is 0.0ms and every share prints as 0.0%.
  std::string want =
      "  \x1b[35m┌─ Profile (spatial)\x1b[0m  0 pages, 0.0ms total\n"
      "  \x1b[35m│\x1b[0m  pdf_parse ········· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  page_count ········ "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  extract_chars ····· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  annotations ······· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  word_grouping ····· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  link_matching ····· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  coord_normalize ··· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  placement ········· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m│\x1b[0m  rules_extract ····· "
      "     0.0ms  (  0.0%)\n"
      "  \x1b[35m└\x1b[0m  grid_render ······· "
      "     0.0ms  (  0.0%)\n";
  EXPECT_EQ(prof.table(), want);

  // These give 1500 + 4500 = 6000 µs, which prints as 6.0ms; the shares are 1500/6000 = 25% and
  // 4500/6000 = 75%.
  prof.pdf_parse = 1500;
  prof.grid_render = 4500;
  prof.page_count = 3;
  const std::string table = prof.table();
  EXPECT_NE(table.find("  3 pages, 6.0ms total\n"), std::string::npos);
  EXPECT_NE(table.find("pdf_parse ········· "
                       "     1.5ms  ( 25.0%)\n"),
            std::string::npos);
  EXPECT_NE(table.find("grid_render ······· "
                       "     4.5ms  ( 75.0%)\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kivo::output::spatial
