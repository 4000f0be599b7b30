// The per-page work budget of the capture: hostile pages stop early and keep what they drew first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine {
namespace {

using testing::open_fixture;

std::size_t item_count(const PageContent& page) {
  return page.chars.size() + page.paths.size() + page.lines.size() + page.rectangles.size() +
         page.images.size();
}

TEST(PdfEngineCaptureBudget, HostilePagesStopAtTheBudget) {
  // form_fanout: 30 levels of forms each drawing the next twice; operator_bomb: a flate stream of
  // 3 million stroked lines; offpage_string: one string of 20 MiB running off the page;
  // idle_operators: 16 million q/Q operators that draw nothing. All begin with the text "Readable".
  for (const char* name : {"../hostile/form_fanout.pdf", "../hostile/operator_bomb.pdf",
                           "../hostile/offpage_string.pdf", "../hostile/idle_operators.pdf"}) {
    Outcome<Document> doc = open_fixture(name);
    ASSERT_TRUE(doc.ok()) << name;
    Outcome<PageContent> page = doc->capture_page(0);
    ASSERT_TRUE(page.ok()) << name << ": " << page.error().message;
    EXPECT_NE(testing::find_span(*page, "Readable"), nullptr) << name;
    EXPECT_LE(item_count(*page), detail::kMaxPageItems + 1) << name;
    ASSERT_FALSE(page->warnings.empty()) << name;
    EXPECT_EQ(page->warnings.back().rfind("Page content truncated", 0), 0U)
        << page->warnings.back();
  }
}

TEST(PdfEngineCaptureBudget, CharactersOffThePageAreNotKept) {
  // The 20 MiB string starts at x = 72 on a 612 pt wide page in 10 pt type: about a hundred
  // characters fit; the rest of what the budget lets through lies beyond the right edge.
  Outcome<Document> doc = open_fixture("../hostile/offpage_string.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_GT(page->chars.size(), 50U);
  EXPECT_LT(page->chars.size(), 200U);
  for (const TextChar& ch : page->chars)
    EXPECT_LE(ch.box.x + ch.box.width / 2.0, 612.0);
  const auto first_wide = std::find_if(page->chars.begin(), page->chars.end(),
                                       [](const TextChar& ch) { return ch.unicode == U'W'; });
  ASSERT_NE(first_wide, page->chars.end());
  EXPECT_NEAR(first_wide->origin_x, 72.0, 0.5);
  EXPECT_NEAR(first_wide->origin_y, 650.0, 0.5);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
