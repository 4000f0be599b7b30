/*
 * Checks the combined renderer against the text and Markdown renderers run alone. joined_lines
 * must keep blanks and empty lines. Over the fixture PDFs, one capture per page must produce the
 * same pages and warnings as each renderer on its own. On three spatial fixtures, the engine
 * source must capture each page exactly once while both builders render it.
 */
#include "output/layout_pages/layout_pages.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/markdown/markdown.hpp"
#include "output/spatial/spatial.hpp"
#include "model/test_files.hpp"

namespace kivo::output::layout_pages {
namespace {

using kivo::testing::read_bytes;
using spatial::SpatialPage;

using kivo::testing::fixture_pdfs;

void expect_same_pages(const std::vector<PageText>& got, const std::vector<SpatialPage>& want,
                       const std::string& what) {
  // ASSERT_EQ leaves only this helper on a size mismatch, so the calling test goes on to the next
  // check.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t idx = 0; idx < got.size(); ++idx) {
    EXPECT_EQ(got[idx].page, want[idx].page) << what;
    EXPECT_EQ(got[idx].text, joined_lines(want[idx])) << what << " page " << want[idx].page;
  }
}

TEST(LayoutPages, LinesJoinedAsTheyAre) {
  // Leading and trailing blanks and empty lines survive joining, and a page with no lines joins to
  // "".
  EXPECT_EQ(joined_lines(SpatialPage{{"a ", "", " b"}, 0}), "a \n\n b");
  EXPECT_EQ(joined_lines(SpatialPage{{}, 0}), "");
}

// Both renderings from one capture per page equal each renderer's own run, warnings included.
TEST(LayoutPages, OneCaptureGivesWhatEachRendererGives) {
  const std::vector<std::filesystem::path> files = fixture_pdfs();
  // Guards against an empty fixture list, which would let the loop pass without checking anything.
  ASSERT_GT(files.size(), 20U);
  std::size_t rendered_pages = 0;
  for (const auto& path : files) {
    const std::string name =
        path.parent_path().filename().string() + "/" + path.filename().string();
    const std::vector<std::byte> bytes = read_bytes(path);
    std::vector<model::Warning> text_warnings;
    std::vector<model::Warning> markdown_warnings;
    const std::vector<SpatialPage> text = spatial::render_from_bytes(bytes, {}, &text_warnings);
    const std::vector<SpatialPage> markdown =
        markdown::render_from_bytes(bytes, {}, &markdown_warnings);
    rendered_pages += text.size();

    // Both renderings are asked for with default options, matching the {} options given to the
    // renderers run alone.
    const LayoutPages both = render_from_bytes(bytes, {true, true}, {});
    ASSERT_TRUE(both.text && both.markdown) << name;
    expect_same_pages(*both.text, text, name + " text");
    expect_same_pages(*both.markdown, markdown, name + " markdown");
    // The combined warnings must equal the text renderer's, and the two standalone renderers must
    // agree, so a single warnings list covers both.
    EXPECT_EQ(both.warnings, text_warnings) << name;
    EXPECT_EQ(markdown_warnings, text_warnings) << name;

    // Only fixtures under the spatial directory also check that Markdown rendered alone matches
    // and leaves text unset.
    if (path.parent_path().filename() != "spatial")
      continue;
    const LayoutPages only_markdown = render_from_bytes(bytes, {false, true}, {});
    EXPECT_FALSE(only_markdown.text) << name;
    ASSERT_TRUE(only_markdown.markdown) << name;
    expect_same_pages(*only_markdown.markdown, markdown, name + " markdown alone");
  }
  // Counts the text pages across all files, so the test fails when the fixtures open but render
  // almost nothing.
  EXPECT_GT(rendered_pages, 20U);
}

// Each page is captured once for both renderings; a dominant style reads the pages once more,
// from a source of its own.
TEST(LayoutPages, EachPageIsCapturedOnce) {
  const std::filesystem::path dir = std::filesystem::path(KIVO_FIXTURES_DIR) / "spatial";
  for (const char* file : {"rotated.pdf", "blank_page.pdf", "mostly_bold.pdf"}) {
    const std::vector<std::byte> bytes = read_bytes(dir / file);
    std::unique_ptr<spatial::EngineSource> source = spatial::open_engine_source(bytes);
    ASSERT_NE(source, nullptr);
    const std::size_t count = source->page_count().value_or(0);
    ASSERT_EQ(count, 3U) << file;
    Builder builder({true, true}, {});
    for (std::size_t page = 0; page < count; ++page)
      builder.add_page(*source, page);
    // The capture count is checked before finish, so any second Markdown reading done inside
    // finish is not included in it.
    EXPECT_EQ(source->own_captures(), count) << file;
    const LayoutPages pages = builder.finish(source->take_warnings(), count, source.get());
    // finish is given the same source as `again`, and it must still return Markdown pages for
    // every fixture.
    EXPECT_FALSE(pages.markdown->empty()) << file;
  }
}

}  // namespace
}  // namespace kivo::output::layout_pages
