#include "formats/pdf/pages/text/turned_runs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::formats::pdf::pages::text::turned_runs {
namespace {

constexpr double kDegToRad = 0.017453292519943295;

// The characters of text drawn from (x, y) along a baseline at `degrees`, 5 pt apart, size 10.
void draw(std::vector<engine::TextChar>& chars, std::string_view text, double x, double y,
          float degrees) {
  const double dir_x = std::cos(degrees * kDegToRad);
  const double dir_y = std::sin(degrees * kDegToRad);
  for (std::size_t idx = 0; idx < text.size(); ++idx) {
    engine::TextChar ch;
    ch.unicode = static_cast<char32_t>(text[idx]);
    ch.origin_x = x + dir_x * 5.0 * static_cast<double>(idx);
    ch.origin_y = y + dir_y * 5.0 * static_cast<double>(idx);
    ch.box = engine::Box{ch.origin_x, ch.origin_y, 5.0, 10.0};
    ch.font_size = 10.0F;
    ch.rotation = degrees;
    ch.advance = 5.0F;
    chars.push_back(ch);
  }
}

TEST(TurnedRuns, RunsOfTurnedTextLieFlatWhereTheyStart) {
  struct Case {
    const char* name;
    float degrees;
  };
  const Case cases[] = {{"five degrees", 5.0F},
                        {"diagonal", 45.0F},
                        {"upward", 90.0F},
                        {"upside down", 180.0F},
                        {"downward", -90.0F}};
  for (const Case& test_case : cases) {
    std::vector<engine::TextChar> chars;
    draw(chars, "upright body text of the page", 72.0, 700.0, 0.0F);
    draw(chars, "label", 300.0, 400.0, test_case.degrees);
    draw(chars, "tag", 100.0, 100.0, test_case.degrees);
    const std::vector<FlatChar> flat = lay_flat(chars);
    ASSERT_EQ(flat.size(), chars.size()) << test_case.name;
    for (std::size_t idx = 0; idx < 29; ++idx)
      EXPECT_EQ(flat[idx].run, 0u) << test_case.name;
    for (std::size_t idx = 0; idx < 5; ++idx) {
      const FlatChar& ch = flat[29 + idx];
      EXPECT_EQ(ch.run, 1u) << test_case.name;
      EXPECT_NEAR(ch.origin_x, 300.0 + 5.0 * static_cast<double>(idx), 1e-6) << test_case.name;
      EXPECT_EQ(ch.origin_y, 400.0) << test_case.name;
      EXPECT_NEAR(ch.box.x, ch.origin_x, 1e-9) << test_case.name;
      EXPECT_NEAR(ch.box.width, 5.0, 1e-9) << test_case.name;
    }
    EXPECT_EQ(flat[34].run, 2u) << test_case.name;
    EXPECT_EQ(flat[34].origin_y, 100.0) << test_case.name;
  }
}

TEST(TurnedRuns, PagesWithoutTurnedTextOrMostlyTurnedAreLeftAsTheyAre) {
  std::vector<engine::TextChar> upright;
  draw(upright, "all upright", 72.0, 700.0, 0.0F);
  draw(upright, "a slight skew", 72.0, 680.0, 0.5F);
  EXPECT_TRUE(lay_flat(upright).empty());

  std::vector<engine::TextChar> turned;
  draw(turned, "a landscape table printed turned", 72.0, 700.0, 90.0F);
  draw(turned, "page no", 300.0, 20.0, 0.0F);
  EXPECT_TRUE(lay_flat(turned).empty());
}

TEST(TurnedRuns, ThePageReadsInTheQuarterMostOfItsTextRunsIn) {
  struct Case {
    const char* name;
    float majority;  // drawn with 20 characters, beside 10 upright ones
    std::uint8_t want;
  };
  const Case cases[] = {{"upright", 0.0F, 0},
                        {"a slight skew", 12.0F, 0},
                        {"upward", 90.0F, 1},
                        {"upward, skewed", 75.0F, 1},
                        {"upside down", 180.0F, 2},
                        {"downward", -90.0F, 3},
                        {"diagonal has no vote", 45.0F, 0},
                        {"nor at 30 degrees", 30.0F, 0}};
  for (const Case& test_case : cases) {
    std::vector<engine::TextChar> chars;
    draw(chars, "tenletters", 72.0, 700.0, 0.0F);
    draw(chars, "twenty letters drawn", 300.0, 300.0, test_case.majority);
    EXPECT_EQ(reading_quarter(chars), test_case.want) << test_case.name;
  }
  std::vector<engine::TextChar> blanks;
  draw(blanks, "up", 72.0, 700.0, 0.0F);
  draw(blanks, "a         ", 300.0, 300.0, 90.0F);  // blanks do not vote
  EXPECT_EQ(reading_quarter(blanks), 0);
  std::vector<engine::TextChar> tie;
  draw(tie, "abc", 72.0, 700.0, 180.0F);
  draw(tie, "def", 300.0, 300.0, 90.0F);
  EXPECT_EQ(reading_quarter(tie), 1);  // the lower quarter
}

TEST(TurnedRuns, RunsOffTheReadingDirectionLieFlatAlongIt) {
  std::vector<engine::TextChar> chars;
  draw(chars, "a landscape table printed turned", 72.0, 100.0, 90.0F);  // 32 characters
  draw(chars, "page 7", 300.0, 20.0, 0.0F);
  draw(chars, "stamp", 200.0, 300.0, 45.0F);
  ASSERT_EQ(reading_quarter(chars), 1);
  const std::vector<FlatChar> flat = lay_flat_along(chars, 1);
  ASSERT_EQ(flat.size(), chars.size());
  for (std::size_t idx = 0; idx < 32; ++idx)
    EXPECT_EQ(flat[idx].run, 0u);
  // The footer runs upward from where it starts, its box a glyph wide across the run.
  for (std::size_t idx = 0; idx < 6; ++idx) {
    const FlatChar& ch = flat[32 + idx];
    EXPECT_EQ(ch.run, 1u);
    EXPECT_NEAR(ch.origin_x, 300.0, 1e-9);
    EXPECT_NEAR(ch.origin_y, 20.0 + 5.0 * static_cast<double>(idx), 1e-9);
    EXPECT_NEAR(ch.box.x, 300.0 - 8.0, 1e-9);
    EXPECT_NEAR(ch.box.width, 10.0, 1e-9);
    EXPECT_NEAR(ch.box.y, ch.origin_y, 1e-9);
    EXPECT_NEAR(ch.box.height, 5.0, 1e-9);
  }
  for (std::size_t idx = 38; idx < chars.size(); ++idx) {
    EXPECT_EQ(flat[idx].run, 2u);
    EXPECT_NEAR(flat[idx].origin_x, 200.0, 1e-9);
  }
  // Read upright, the turned table is what lies flat; a page with nothing off reads as it stands.
  EXPECT_EQ(lay_flat_along(chars, 0)[0].run, 1u);
  std::vector<engine::TextChar> upright;
  draw(upright, "all upright", 72.0, 700.0, 0.0F);
  EXPECT_TRUE(lay_flat_along(upright, 0).empty());
}

TEST(TurnedRuns, RunsOverTheLinesInTheMarginWhereTheyStartAreLaidAheadOfTheFirstLine) {
  // Ten lines of body text from x 100 to 245, y 700 down to 610; runs turned up the margin before
  // them (x 90), laid where they start, would reach into the lines.
  struct Case {
    const char* name;
    double first_y;  // where the first turned run starts; the second starts 40 higher
    int body_lines;
    bool ahead;
  };
  const Case cases[] = {
      {"a header over the lines", 620.0, 10, true},
      {"labels up a frame beside a title block", 300.0, 2, false},
  };
  for (const Case& test_case : cases) {
    std::vector<engine::TextChar> chars;
    for (int line = 0; line < test_case.body_lines; ++line)
      draw(chars, "upright body text of the page", 100.0, 700.0 - 10.0 * line, 0.0F);
    const std::size_t first = chars.size();
    draw(chars, "Fri.", 90.0, test_case.first_y, 90.0F);
    draw(chars, "No. 4817", 90.0, test_case.first_y + 40.0, 90.0F);
    const std::vector<FlatChar> flat = lay_flat(chars);
    ASSERT_EQ(flat.size(), chars.size()) << test_case.name;
    if (test_case.ahead) {
      // Above the first line (its box reaches 710), from where the lines start, the gap between
      // the runs (20 pt) cut to an em.
      EXPECT_NEAR(flat[first].origin_x, 100.0, 1e-6) << test_case.name;
      EXPECT_NEAR(flat[first].origin_y, 720.0, 1e-6) << test_case.name;
      EXPECT_NEAR(flat[first + 4].origin_x, 130.0, 1e-6) << test_case.name;
      EXPECT_NEAR(flat[first + 4].origin_y, 720.0, 1e-6) << test_case.name;
    } else {
      EXPECT_NEAR(flat[first].origin_x, 90.0, 1e-6) << test_case.name;
      EXPECT_NEAR(flat[first].origin_y, test_case.first_y, 1e-6) << test_case.name;
    }
  }
}

TEST(TurnedRuns, LinesOfOneTurnedBlockLieFlatUnderEachOther) {
  // Three lines drawn turned, each `pitch` further down across the baseline and `shift` along it
  // from the line above (size 10, 5 pt a character); "a block" is 35 pt long. Lines of one box
  // lie flat at their places in the box turned back, so their starts stay lined up; labels
  // further apart, side by side along the baseline, or set a quarter turn (a table's turned
  // heads, an axis title) each lie flat where they start.
  struct Case {
    const char* name;
    float degrees;
    double pitch;
    double shift;
    bool one_block;
  };
  const Case cases[] = {
      {"a box turned down", -30.0F, 14.0, 0.0, true},
      {"a box turned up", 30.0F, 12.0, 0.0, true},
      {"centred lines", -30.0F, 12.0, -6.0, true},
      {"a slight slant", 9.0F, 14.0, 0.0, true},
      {"a head set upward", 90.0F, 14.0, 0.0, false},
      {"labels three ems apart", -30.0F, 30.0, 0.0, false},
      {"runs side by side", -30.0F, 14.0, 40.0, false},
  };
  for (const Case& test_case : cases) {
    std::vector<engine::TextChar> chars;
    for (int line = 0; line < 12; ++line)
      draw(chars, "upright body text of the page", 300.0, 700.0 - 12.0 * line, 0.0F);
    const std::size_t first = chars.size();
    const double angle = static_cast<double>(test_case.degrees) * kDegToRad;
    const double along_x = std::cos(angle);
    const double along_y = std::sin(angle);
    for (int line = 0; line < 3; ++line) {
      // Down across the baseline is the direction turned a quarter clockwise from it.
      const double down = test_case.pitch * line;
      const double along = test_case.shift * line;
      draw(chars, "a block", 100.0 + along * along_x + down * along_y,
           400.0 + along * along_y - down * along_x, test_case.degrees);
    }
    const std::vector<FlatChar> flat = lay_flat(chars);
    ASSERT_EQ(flat.size(), chars.size()) << test_case.name;
    for (int line = 0; line < 3; ++line) {
      const FlatChar& start = flat[first + 7 * static_cast<std::size_t>(line)];
      EXPECT_EQ(start.run, static_cast<std::uint32_t>(line + 1)) << test_case.name;
      if (test_case.one_block) {
        EXPECT_NEAR(start.origin_x, 100.0 + test_case.shift * line, 1e-6) << test_case.name;
        EXPECT_NEAR(start.origin_y, 400.0 - test_case.pitch * line, 1e-6) << test_case.name;
      } else {
        EXPECT_NEAR(chars[first + 7 * static_cast<std::size_t>(line)].origin_x, start.origin_x,
                    1e-6)
            << test_case.name;
      }
    }
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text::turned_runs
