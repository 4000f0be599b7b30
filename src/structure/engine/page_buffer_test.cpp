/*
 * Tests the page buffer and its font histogram: how the primitive stream is cut into pages, the
 * warnings for backward and over-full pages, the counters, the log output, and how text sizes are
 * keyed and queried. feed pushes one text primitive per page number through ingest() and collects
 * every page handed out. It takes the warnings before finish(), then collects the last page.
 * flushed_pages and flush_sizes turn a run into plain vectors for comparison. The log fixture
 * attaches a capturing sink to the buffer's named logger and sets the level back to off
 * afterwards.
 */
#include "structure/engine/page_buffer.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::engine {
namespace {

using testing::box;
using testing::text;

struct BufferRun {
  std::vector<PageFlush> flushes;  // from ingest, then from finish
  std::vector<model::Warning> warnings;
};

// Each primitive gets the distinct content "t<idx>", so tests can check arrival order; all share
// one small box.
BufferRun feed(PageBuffer buffer, const std::vector<std::uint32_t>& pages) {
  BufferRun run;
  for (std::size_t idx = 0; idx < pages.size(); ++idx) {
    auto flush =
        buffer.ingest(text("t" + std::to_string(idx), box(0.1f, 0.1f, 0.1f, 0.02f), pages[idx]));
    if (flush)
      run.flushes.push_back(std::move(*flush));
  }
  // finish() takes the buffer as an rvalue and drops any warnings not taken, so they must be moved
  // out first.
  run.warnings = buffer.take_warnings();
  if (auto last = std::move(buffer).finish())
    run.flushes.push_back(std::move(*last));
  return run;
}

std::vector<std::uint32_t> flushed_pages(const BufferRun& run) {
  std::vector<std::uint32_t> pages;
  for (const PageFlush& flush : run.flushes)
    pages.push_back(flush.page);
  return pages;
}

std::vector<std::size_t> flush_sizes(const BufferRun& run) {
  std::vector<std::size_t> sizes;
  for (const PageFlush& flush : run.flushes)
    sizes.push_back(flush.primitives.size());
  return sizes;
}

TEST(PageBuffer, CutsTheStreamIntoPages) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> pages;
    std::vector<std::uint32_t> want_pages;
    std::vector<std::size_t> want_sizes;
  };
  // Trace of {0, 0, 1, 1, 2}: the third ingest (page 1) hands out page 0 with 2 primitives, the
  // fifth (page 2) hands out page 1 with 2, and finish() returns page 2 with 1. In {1, 0, 1}, page
  // 0 goes backwards and stays on page 1, so there is one page of 3.
  const Case cases[] = {
      {"two flushes from ingest, last from finish", {0, 0, 1, 1, 2}, {0, 1, 2}, {2, 2, 1}},
      {"a skipped page never exists", {0, 2}, {0, 2}, {1, 1}},
      {"a first page other than 0", {3, 3}, {3}, {2}},
      {"backwards page stays on the current page", {1, 0, 1}, {1}, {3}},
      {"nothing in, nothing out", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const BufferRun run = feed(PageBuffer::with_defaults(), c.pages);
    EXPECT_EQ(flushed_pages(run), c.want_pages) << c.name;
    EXPECT_EQ(flush_sizes(run), c.want_sizes) << c.name;
    // The buffer is never given page dimensions and does not build visual lines, so every page
    // lacks both.
    for (const PageFlush& flush : run.flushes) {
      EXPECT_FALSE(flush.visual_lines.has_value()) << c.name;
      EXPECT_FALSE(flush.page_dimensions.has_value()) << c.name;
    }
  }
}

TEST(PageBuffer, KeepsArrivalOrderAndOwnPageNumbers) {
  const BufferRun run = feed(PageBuffer::with_defaults(), {1, 0, 1});
  ASSERT_EQ(run.flushes.size(), 1u);
  const auto& primitives = run.flushes[0].primitives;
  EXPECT_EQ(testing::content_of(primitives[0]), "t0");
  EXPECT_EQ(testing::content_of(primitives[1]), "t1");
  EXPECT_EQ(primitives[1].page, 0u);  // the out-of-order primitive keeps its own page value
  EXPECT_EQ(testing::content_of(primitives[2]), "t2");
}

TEST(PageBuffer, OutOfOrderPageWarns) {
  const BufferRun run = feed(PageBuffer::with_defaults(), {1, 0, 1});
  ASSERT_EQ(run.warnings.size(), 1u);
  EXPECT_EQ(run.warnings[0].kind, model::WarningKind::UnexpectedStructure);
  EXPECT_EQ(run.warnings[0].page, std::optional<std::uint32_t>(0));
  EXPECT_EQ(run.warnings[0].message, "Out-of-order page number: got page 0 while buffering page 1");
}

TEST(PageBuffer, OverFullPageWarnsOnceAndDropsNothing) {
  StructureConfig config;
  config.max_primitives_per_page = 2;
  // With a limit of 2, page 4 reaches 5 primitives but warns only once, and nothing is dropped:
  // the sizes are 5 and 3, with one warning per page.
  const BufferRun run = feed(PageBuffer(config), {4, 4, 4, 4, 4, 5, 5, 5});
  EXPECT_EQ(flush_sizes(run), (std::vector<std::size_t>{5, 3}));
  ASSERT_EQ(run.warnings.size(), 2u);  // once for page 4, once for page 5
  EXPECT_EQ(run.warnings[0].kind, model::WarningKind::TruncatedContent);
  EXPECT_EQ(run.warnings[0].page, std::optional<std::uint32_t>(4));
  EXPECT_EQ(run.warnings[0].message, "Page 4 exceeds max_primitives_per_page (2)");
  EXPECT_EQ(run.warnings[1].message, "Page 5 exceeds max_primitives_per_page (2)");
}

TEST(PageBuffer, CountsAndHistogram) {
  PageBuffer buffer = PageBuffer::with_defaults();
  EXPECT_FALSE(buffer.started());
  // The line primitive counts toward the page and the push total but not the histogram. After four
  // ingests the histogram total is 3, and largest_page is page 0's 3 primitives, the line
  // included.
  EXPECT_FALSE(buffer.ingest(testing::sized_text(10.0f, 0)).has_value());
  EXPECT_FALSE(buffer.ingest(testing::line(box(0, 0, 1, 0), 0)).has_value());
  EXPECT_FALSE(buffer.ingest(testing::sized_text(10.0f, 0)).has_value());
  const auto flush = buffer.ingest(testing::sized_text(14.0f, 1));
  ASSERT_TRUE(flush.has_value());
  // The primitive that opened page 1 is already recorded when page 0 is handed out.
  EXPECT_EQ(buffer.font_histogram().total, 3u);
  // Sizes are keyed on a 0.1 grid, so 14.0 is stored under key 140.
  EXPECT_EQ(buffer.font_histogram().counts.at(140), 1u);
  EXPECT_EQ(buffer.total_pushed(), 4u);
  EXPECT_EQ(buffer.largest_page(), 3u);
  EXPECT_EQ(buffer.pages_flushed(), 1u);
  EXPECT_EQ(buffer.current_page(), 1u);
}

// Captures the buffer's log records for the life of the fixture, then restores the logger's level.
class PageBufferLog : public ::testing::Test {
 protected:
  // The probe ingests page 1 and then page 0 to force one warning, so the named logger exists
  // before spdlog::get looks it up.
  void SetUp() override {
    PageBuffer probe =
        PageBuffer::with_defaults();  // creates and registers the logger on first warning
    probe.ingest(text("a", box(0, 0, 0, 0), 1));
    probe.ingest(text("b", box(0, 0, 0, 0), 0));
    logger_ = spdlog::get(kBufferLoggerName);
    ASSERT_NE(logger_, nullptr);
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    // The "%v" pattern keeps only the message text, so the stream can be compared exactly.
    sink_->set_pattern("%v");
    logger_->sinks().push_back(sink_);
  }
  void TearDown() override {
    // This removes the sink pushed in SetUp, assuming it is still the last one, and turns the
    // level off so later tests stay silent.
    logger_->sinks().pop_back();
    logger_->set_level(spdlog::level::off);
  }
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
  std::ostringstream stream_;
};

TEST_F(PageBufferLog, SilentByDefault) {
  EXPECT_EQ(logger_->level(), spdlog::level::off);
  feed(PageBuffer::with_defaults(), {1, 0});
  EXPECT_EQ(stream_.str(), "");
}

TEST_F(PageBufferLog, WarningRecordsWhenEnabled) {
  logger_->set_level(spdlog::level::warn);
  StructureConfig config;
  config.max_primitives_per_page = 1;
  // With a limit of 1, the page-1 primitive goes backwards and is kept on page 2, which then holds
  // 2 primitives. The out-of-order record therefore comes before the over-full one.
  feed(PageBuffer(config), {2, 1});
  EXPECT_EQ(stream_.str(),
            "PageBuffer: out-of-order page 1 after page 2 \xE2\x80\x94 buffering to current page\n"
            "PageBuffer: page 2 exceeds max_primitives_per_page (1)\n");
}

TEST(FontHistogram, SizeKeys) {
  struct Case {
    float size;
    std::uint32_t key;
  };
  // Keys are the size times 10, rounded. Negative and NaN sizes give 0, while infinite or huge
  // sizes saturate at the largest uint32.
  const Case cases[] = {
      {10.05f, 101},           {10.04f, 100},        {9.96f, 100}, {-3.0f, 0}, {NAN, 0},
      {INFINITY, 4294967295u}, {1e12f, 4294967295u}, {0.04f, 0},   {0.05f, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FontHistogram::size_key(c.size), c.key) << "size " << c.size;
}

TEST(FontHistogram, BodySizeAndTopPercentile) {
  FontHistogram histogram;
  EXPECT_FALSE(histogram.body_font_size().has_value());
  EXPECT_FALSE(histogram.is_in_top_percentile(12.0f, 1.0f));
  for (int idx = 0; idx < 9; ++idx)
    histogram.record(10.0f);
  histogram.record(12.0f);
  EXPECT_EQ(histogram.body_font_size(), std::optional<float>(10.0f));
  // 12.0 holds 1 of the 10 recorded sizes, which fits within a top share of 0.1. In the next
  // check, all 10 recorded sizes are at or above 10.0, which exceeds 0.5.
  EXPECT_TRUE(histogram.is_in_top_percentile(12.0f, 0.1f));   // 1 of 10
  EXPECT_FALSE(histogram.is_in_top_percentile(10.0f, 0.5f));  // 10 of 10

  FontHistogram two_large;
  for (int idx = 0; idx < 8; ++idx)
    two_large.record(10.0f);
  two_large.record(12.0f);
  two_large.record(12.0f);
  EXPECT_FALSE(two_large.is_in_top_percentile(12.0f, 0.1f));  // 2 of 10

  FontHistogram tie;
  tie.record(14.0f);
  tie.record(9.0f);
  EXPECT_EQ(tie.body_font_size(), std::optional<float>(9.0f));  // ties resolve to the smallest size
}

TEST(FontHistogram, RecordPageSkipsOtherKinds) {
  FontHistogram histogram;
  const std::vector<model::Primitive> page = {
      testing::sized_text(11.0f), testing::line(box(0, 0, 1, 0)), testing::sized_text(11.0f)};
  // record_page counts only text primitives, so the line between the two texts leaves the total at
  // 2.
  histogram.record_page(page);
  EXPECT_EQ(histogram.total, 2u);
  EXPECT_EQ(histogram.counts.at(110), 2u);
}

}  // namespace
}  // namespace kivo::structure::engine
