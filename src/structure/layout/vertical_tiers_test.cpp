#include "structure/layout/vertical_tiers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::layout {
namespace {

using structure::testing::box;
using structure::testing::text;

// One em along the lines and across them (page fractions).
constexpr float kEm = 0.02f;

// A band of `lines` lines of vertical writing read turned, each `chars` ideographs long (one em
// each), starting at `left`, one under another from the top at a pitch of 1.5 em.
struct Band {
  float left = 0.0f;
  std::size_t chars = 0;
  std::size_t lines = 0;
  model::TextDirection direction = model::TextDirection::Ttb;
  const char* glyph = "\u6587";
};

std::vector<model::Primitive> page_of(const std::vector<Band>& bands) {
  std::vector<model::Primitive> page;
  for (std::size_t line = 0;; ++line) {
    bool any = false;
    for (const Band& band : bands) {
      if (line >= band.lines)
        continue;
      any = true;
      std::string content;
      for (std::size_t idx = 0; idx < band.chars; ++idx)
        content += band.glyph;
      const float top = 0.1f + 1.5f * kEm * static_cast<float>(line);
      page.push_back(text(content, box(band.left, top, kEm * static_cast<float>(band.chars), kEm),
                          0, band.direction));
    }
    if (!any)
      return page;
  }
}

struct TierCase {
  const char* name;
  std::vector<Band> bands;
  std::vector<float> cuts;
};

TEST(VerticalTierCuts, BandsBetweenGuttersNoLineCrosses) {
  constexpr auto kLtr = model::TextDirection::Ltr;
  const std::vector<TierCase> cases = {
      {"two tiers far apart: cut in the middle of the gutter",
       {{0.1f, 10, 5}, {0.5f, 8, 5}}, {0.4f}},
      {"two tiers half an em apart", {{0.1f, 10, 5}, {0.31f, 8, 5}}, {0.305f}},
      {"three tiers of short lines", {{0.1f, 4, 4}, {0.25f, 4, 4}, {0.4f, 4, 3}},
       {0.215f, 0.365f}},
      {"tiers of unequal length: the longer one's lines still stand beside the shorter's",
       {{0.1f, 10, 3}, {0.4f, 6, 8}}, {0.35f}},
      {"a white narrower than 0.4 em is the blank cell inside a tier",
       {{0.1f, 10, 5}, {0.305f, 8, 5}}, {}},
      {"a band of two characters beyond a gutter is no tier (a folio, a mark)",
       {{0.1f, 10, 5}, {0.5f, 2, 5}}, {}},
      {"a band of two lines is no tier", {{0.1f, 10, 5}, {0.5f, 8, 2}}, {}},
      {"one tier", {{0.1f, 10, 5}}, {}},
      {"level writing is read by its columns, not by tiers",
       {{0.1f, 10, 5, kLtr}, {0.5f, 8, 5, kLtr}}, {}},
      {"vertical writing of Latin letters (a page set sideways) has no tiers",
       {{0.1f, 10, 5, model::TextDirection::Ttb, "a"}, {0.5f, 8, 5, model::TextDirection::Ttb, "a"}},
       {}},
  };
  for (const TierCase& test_case : cases) {
    const std::vector<float> cuts = vertical_tier_cuts(page_of(test_case.bands));
    ASSERT_EQ(cuts.size(), test_case.cuts.size()) << test_case.name;
    for (std::size_t idx = 0; idx < cuts.size(); ++idx)
      EXPECT_NEAR(cuts[idx], test_case.cuts[idx], 1e-5f) << test_case.name;
  }
}

TEST(VerticalTierCuts, ALineAcrossTheWhiteJoinsTheTiers) {
  std::vector<model::Primitive> page = page_of({{0.1f, 10, 5}, {0.5f, 8, 5}});
  ASSERT_EQ(vertical_tier_cuts(page).size(), 1u);
  std::string long_line;
  for (std::size_t idx = 0; idx < 25; ++idx)
    long_line += "\u6587";
  page.push_back(text(long_line, box(0.1f, 0.3f, 0.5f, kEm), 0, model::TextDirection::Ttb));
  EXPECT_TRUE(vertical_tier_cuts(page).empty());
}

TEST(VerticalTierCuts, MostlyLevelTextHasNoTiers) {
  // Two tiers of vertical writing in a page whose text is mostly set level (a caption's columns in
  // a level page): read by the page's own columns.
  std::vector<model::Primitive> page = page_of({{0.1f, 10, 5}, {0.5f, 8, 5}});
  for (std::size_t line = 0; line < 12; ++line)
    page.push_back(text("level line", box(0.1f, 0.5f + kEm * static_cast<float>(line), 0.5f, kEm)));
  EXPECT_TRUE(vertical_tier_cuts(page).empty());
}

}  // namespace
}  // namespace kivo::structure::layout
