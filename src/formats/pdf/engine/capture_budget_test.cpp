// The per-page work budget of the capture: hostile pages stop early and keep what they drew first.
#include <gtest/gtest.h>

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
  // 3 million stroked lines. Both begin with the text "Readable".
  for (const char* name : {"../hostile/form_fanout.pdf", "../hostile/operator_bomb.pdf"}) {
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

}  // namespace
}  // namespace kivo::formats::pdf::engine
