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

}  // namespace
}  // namespace kivo::formats::pdf::pages::text::turned_runs
