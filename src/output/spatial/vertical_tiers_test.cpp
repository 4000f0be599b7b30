#include "output/spatial/vertical_tiers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::output::spatial::vertical_tiers {
namespace {

// A page turned upright from vertical writing: each column a line of `cells` characters, 10 pt
// square, the lines 12 pt apart from y 500 down, the tier's lines starting at x `left`.
void add_tier(std::vector<PdfChar>& chars, char32_t ch, float left, int lines, int cells) {
  for (int line = 0; line < lines; ++line) {
    for (int cell = 0; cell < cells; ++cell) {
      PdfChar c{ch, left + 10.0f * static_cast<float>(cell),
                500.0f - 12.0f * static_cast<float>(line), 10.0f, 10.0f};
      c.size = 10.0f;
      chars.push_back(c);
    }
  }
}

TEST(VerticalTiers, TiersAcrossANarrowGutterAreFoundOnlyInVerticalWriting) {
  struct Case {
    const char* name;
    char32_t ch;
    std::uint8_t turns;
    float second_left;  // where the second tier starts; the first ends at 150
    int second_cells;
    std::size_t tiers;
  };
  const Case cases[] = {
      {"CJK, gutter of half an em", U'\u6587', 3, 155.0f, 10, 2},
      {"CJK, gutter of an em", U'\u6587', 1, 160.0f, 10, 2},
      {"CJK, no gutter", U'\u6587', 3, 150.0f, 10, 0},
      {"CJK, a gap narrower than the gutter", U'\u6587', 3, 152.0f, 10, 0},
      {"CJK, a stray mark beyond the gutter", U'\u6587', 3, 160.0f, 1, 0},
      {"Latin page set sideways", U'a', 3, 160.0f, 10, 0},
      {"CJK, page not turned", U'\u6587', 0, 160.0f, 10, 0},
  };
  for (const Case& test_case : cases) {
    std::vector<PdfChar> chars;
    add_tier(chars, test_case.ch, 50.0f, 5, 10);
    add_tier(chars, test_case.ch, test_case.second_left, 5, test_case.second_cells);
    EXPECT_EQ(find_tiers(chars, test_case.turns).size(), test_case.tiers) << test_case.name;
  }
}

TEST(VerticalTiers, LaterTiersStackBelowTheFirstWithTheirRulings) {
  std::vector<PdfChar> chars;
  add_tier(chars, U'\u6587', 50.0f, 5, 10);   // lines at y 500 .. 452, x 50 .. 150
  add_tier(chars, U'\u5b57', 160.0f, 3, 10);  // x 160 .. 260
  PdfChar header{U'H', 60.0f, 520.0f, 5.0f, 10.0f};
  header.turned_run = 1;  // laid flat ahead of the lines: it stays
  chars.push_back(header);
  // A run laid flat where it starts in the second tier, its end standing in the gutter: it moves
  // whole with the second tier.
  PdfChar run_start{U'\u516c', 240.0f, 470.0f, 10.0f, 10.0f};
  run_start.turned_run = 2;
  PdfChar run_end{U'\u793a', 150.5f, 470.0f, 10.0f, 10.0f};
  run_end.turned_run = 2;
  chars.push_back(run_start);
  chars.push_back(run_end);
  const std::vector<Tier> tiers = find_tiers(chars, 3);
  ASSERT_EQ(tiers.size(), 2u);
  stack_chars(chars, tiers);
  for (const PdfChar& c : chars) {
    if (c.ch == U'\u5b57' && c.turned_run == 0) {
      EXPECT_GE(c.x, 50.0f);
      EXPECT_LE(c.x + c.width, 150.0f);
      // Below the first tier's last line (452), an em apart.
      EXPECT_LE(c.y + c.height, 442.0f + 1e-3f);
    }
  }
  const PdfChar& header_after = chars[chars.size() - 3];
  EXPECT_EQ(header_after.x, 60.0f);
  EXPECT_EQ(header_after.y, 520.0f);
  EXPECT_FLOAT_EQ(chars[chars.size() - 2].x, 240.0f + tiers[1].dx);
  EXPECT_FLOAT_EQ(chars.back().x, 150.5f + tiers[1].dx);
  EXPECT_FLOAT_EQ(chars.back().y, 470.0f + tiers[1].dy);
  const PdfChar& first_of_second = chars[50];
  EXPECT_FLOAT_EQ(first_of_second.x, 50.0f);
  EXPECT_FLOAT_EQ(first_of_second.y + first_of_second.height, 442.0f);

  std::vector<rules::RuleSegment> segments = {
      {155.0f, 400.0f, 155.0f, 520.0f},  // the rule between the tiers
      {170.0f, 480.0f, 250.0f, 480.0f},  // within the second tier
      {40.0f, 530.0f, 270.0f, 530.0f},   // across both
  };
  stack_segments(segments, tiers);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_FLOAT_EQ(segments[0].x1, 60.0f);
  EXPECT_FLOAT_EQ(segments[0].y1, 480.0f + tiers[1].dy);
  EXPECT_FLOAT_EQ(segments[1].x1, 40.0f);
  EXPECT_FLOAT_EQ(segments[1].y1, 530.0f);
}

}  // namespace
}  // namespace kivo::output::spatial::vertical_tiers
