/*
 * Tests parts_at_column_gaps on pages built from text lines laid on one monospaced grid. page_of
 * turns each non-blank line into one run with a box per character, and part_texts reduces the
 * result to the parts' texts. The cases cover a table under a head and a rule, a block cut by a
 * blank line, running text, a spanning head, the parts' geometry, and blocks broken by an
 * off-pitch character or a far-off line.
 */
#include "structure/engine/mono_columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/utf8.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::engine {
namespace {

using testing::box;

constexpr float kPitch = 0.01f;   // advance of every character, spaces too
// 0.015 is within 1.4 × 0.012 = 0.0168, so consecutive lines join one block. A blank line steps
// 0.030 and ends it.
constexpr float kLine = 0.015f;   // from one line's top to the next
constexpr float kHeight = 0.012f;

// Monospaced lines from the top of the page, one run each; an empty line is a blank line.
std::vector<model::Primitive> page_of(const std::vector<std::string>& lines) {
  std::vector<model::Primitive> page;
  float y = 0.1f;
  for (const std::string& line : lines) {
    const std::vector<char32_t> chars = model::decode_utf8(line);
    std::size_t first = 0;
    // Leading spaces start no run, but the character boxes below still use the column index, so an
    // indented run stays on the grid.
    while (first < chars.size() && chars[first] == U' ')
      ++first;
    // A line of only spaces adds no run yet still advances y, which is how a blank line ends a
    // block.
    if (first < chars.size()) {
      std::vector<model::CharPosition> positions;
      for (std::size_t idx = first; idx < chars.size(); ++idx)
        positions.push_back({chars[idx], box(0.1f + kPitch * static_cast<float>(idx), y, kPitch, kHeight)});
      const float left = 0.1f + kPitch * static_cast<float>(first);
      model::Primitive run = testing::text(
          line.substr(first), box(left, y, kPitch * static_cast<float>(chars.size() - first), kHeight));
      // Set after construction: runs without character positions are never taken as monospaced.
      run.text()->char_positions = std::move(positions);
      page.push_back(std::move(run));
    }
    y += kLine;
  }
  return page;
}

// The parts' texts of each run, an empty list for a run left whole.
std::vector<std::vector<std::string>> part_texts(const std::vector<model::Primitive>& page) {
  std::vector<std::vector<std::string>> out;
  for (const std::vector<model::Primitive>& parts : parts_at_column_gaps(page)) {
    // One list per page primitive, left empty for a run left whole.
    out.emplace_back();
    for (const model::Primitive& part : parts)
      out.back().push_back(part.text()->content);
  }
  return out;
}

using Parts = std::vector<std::vector<std::string>>;

struct Case {
  const char* name;
  std::vector<std::string> lines;
  Parts parts;
};

TEST(MonoColumns, PartsRunsAtTheColumnsTheirBlockLeavesBlank) {
  // The rule line is all dashes, so it stays whole. In the blank-line case the page holds only
  // three runs, and neither the two-line nor the one-line block reaches three lines.
  const std::vector<Case> cases = {
      {"figures right-aligned, one space apart where they are widest, under a head and a rule",
       {"Share          1.0   1.1   1.2",
        "------------------------------",
        "0.99 .......   800   880 1,040",
        "0.95 .......   160   176   208",
        "0.56-0.74 ..    30    33    39"},
       {{"Share", "1.0", "1.1", "1.2"},
        {},
        {"0.99", "800", "880", "1,040"},
        {"0.95", "160", "176", "208"},
        {"0.56-0.74", "30", "33", "39"}}},
      {"a blank line ends the block: two lines are too few",
       {"0.99 .......   800   880", "0.95 .......   160   176", "",
        "0.90 .......    80    88"},
       {{}, {}, {}}},
      {"running text: word gaps line up by chance in no column",
       {"The quick brown fox jumps over", "a lazy dog and then it runs on",
        "to the end of the field, where", "it stops to rest for a while."},
       {{}, {}, {}, {}}},
      {"a head over two columns is not parted between them",
       {"          Design effect", "Share      1.0   1.1   1.2", "0.99 ...   800   880   960",
        "0.95 ...   160   176   192", "0.90 ...    80    88    96", "0.85 ...    53    59    64",
        "0.80 ...    40    44    48", "0.75 ...    32    35    38", "0.70 ...    30    33    36"},
       {{},
        {"Share", "1.0", "1.1", "1.2"},
        {"0.99", "800", "880", "960"},
        {"0.95", "160", "176", "192"},
        {"0.90", "80", "88", "96"},
        {"0.85", "53", "59", "64"},
        {"0.80", "40", "44", "48"},
        {"0.75", "32", "35", "38"},
        {"0.70", "30", "33", "36"}}},
  };
  for (const Case& test : cases) {
    // Names the case in any failure it reports.
    SCOPED_TRACE(test.name);
    EXPECT_EQ(part_texts(page_of(test.lines)), test.parts);
  }
}

TEST(MonoColumns, PartsKeepTheirCharactersAndBoxesAndLeaveProportionalRunsAlone) {
  std::vector<model::Primitive> page =
      page_of({"0.99 ....   800   880", "0.95 ....   160   176", "0.90 ....    80    88"});
  const std::vector<std::vector<model::Primitive>> parts = parts_at_column_gaps(page);
  // "0.99", "800" and "880"; the leader dots go with the gap.
  ASSERT_EQ(parts[0].size(), 3u);
  // "800" stands at places 12 to 14 of "0.99 ....   800", so its box starts at 12 pitches and is 3
  // wide.
  const model::Primitive& figure = parts[0][1];
  ASSERT_TRUE(figure.text()->char_positions);
  EXPECT_EQ(figure.text()->char_positions->size(), 3u);
  EXPECT_NEAR(figure.bbox.x, 0.1f + 12 * kPitch, 1e-6f);
  EXPECT_NEAR(figure.bbox.width, 3 * kPitch, 1e-6f);
  EXPECT_EQ(figure.bbox.y, page[0].bbox.y);
  // The same lines with one character set wider are no monospaced block.
  (*page[1].text()->char_positions)[1].bbox.x += kPitch / 2.0f;
  EXPECT_TRUE(parts_at_column_gaps(page)[0].empty());
}

TEST(MonoColumns, LinesSetFarOffTheBlocksGridPartNothing) {
  // A hostile page: one line of the block moved fifty page widths right, on the same grid.
  std::vector<model::Primitive> page =
      page_of({"0.99 ....   800   880", "0.95 ....   160   176", "0.90 ....    80    88"});
  // The unmoved page is parted, so the emptiness below comes from the move.
  ASSERT_FALSE(parts_at_column_gaps(page)[0].empty());
  // 50 is a whole number of pitches, so the line still joins the block. Its offset of about 5000
  // places passes kMaxPlaces, so the whole block is left whole.
  page[1].bbox.x += 50.0f;
  for (model::CharPosition& ch : *page[1].text()->char_positions)
    ch.bbox.x += 50.0f;
  for (const std::vector<model::Primitive>& parts : parts_at_column_gaps(page))
    EXPECT_TRUE(parts.empty());
}

}  // namespace
}  // namespace kivo::structure::engine
