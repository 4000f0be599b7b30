/*
 * Tests page_turn on a landscape crop box that does not start at the origin, so a turn that
 * ignored the crop's corner would fail. The tests cover the turn count chosen for each text
 * direction and upright characters inside the turned page. They also cover swapped dimensions,
 * agreement between turning in user space and in fractions, and signed line sizes.
 */
#include "formats/pdf/pages/page_turn.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::pages::page_turn {
namespace {

// A landscape crop box that does not start at the origin.
model::PageDimensions landscape() {
  const model::RawBox box{10.0F, 20.0F, 800.0F, 600.0F};
  return model::PageDimensions{box, box, 0, 800.0F, 600.0F};
}

// Characters of a word drawn from (x, y) along `degrees` (0, 90, 180 or -90), 6 pt apart.
engine::PageContent word_at(double x, double y, float degrees, int letters) {
  // The characters step 6 points along the run. In a run going left or down, each box lies to the
  // left of or below its origin, and every box is 10 points across the run.
  const double dx = degrees == 0.0F ? 6.0 : degrees == 180.0F ? -6.0 : 0.0;
  const double dy = degrees == 90.0F ? 6.0 : degrees == -90.0F ? -6.0 : 0.0;
  engine::PageContent content;
  for (int idx = 0; idx < letters; ++idx) {
    engine::TextChar ch;
    ch.unicode = U'a';
    ch.origin_x = x + dx * idx;
    ch.origin_y = y + dy * idx;
    ch.box = {dx < 0 ? ch.origin_x - 6.0 : ch.origin_x, dy < 0 ? ch.origin_y - 6.0 : ch.origin_y,
              dx != 0.0 ? 6.0 : 10.0, dy != 0.0 ? 6.0 : 10.0};
    ch.rotation = degrees;
    ch.font_size = 10.0F;
    ch.advance = 6.0F;
    content.chars.push_back(ch);
  }
  return content;
}

TEST(PageTurn, TurnsBringTheTextUpright) {
  struct Case {
    float degrees;
    std::uint8_t turns;
  };
  // Text at 90 degrees needs one clockwise turn, text at 180 needs two and text at -90 needs
  // three.
  for (const Case& item : {Case{0.0F, 0}, Case{90.0F, 1}, Case{180.0F, 2}, Case{-90.0F, 3}}) {
    engine::PageContent content = word_at(300.0, 300.0, item.degrees, 5);
    // ASSERT_EQ ends the whole test at the first wrong count.
    ASSERT_EQ(upright_turns(content), item.turns) << item.degrees;
    const model::PageDimensions dims = landscape();
    turn_content(content, dims, item.turns);
    const model::PageDimensions turned = turned_dimensions(dims, item.turns);
    for (std::size_t idx = 0; idx < content.chars.size(); ++idx) {
      const engine::TextChar& ch = content.chars[idx];
      // After the turn every character is upright, on the first character's baseline and 6 points
      // right of the one before. It also lies inside the turned crop box, which starts at the
      // origin.
      EXPECT_FLOAT_EQ(ch.rotation, 0.0F) << item.degrees;
      // Left to right along one baseline, inside the turned page.
      EXPECT_DOUBLE_EQ(ch.origin_y, content.chars[0].origin_y) << item.degrees;
      if (idx > 0) {
        EXPECT_DOUBLE_EQ(ch.origin_x - content.chars[idx - 1].origin_x, 6.0) << item.degrees;
      }
      EXPECT_GE(ch.box.x, 0.0);
      EXPECT_LE(ch.box.x + ch.box.width, turned.crop_box.width);
      EXPECT_GE(ch.box.y, 0.0);
      EXPECT_LE(ch.box.y + ch.box.height, turned.crop_box.height);
    }
  }
}

TEST(PageTurn, DimensionsSwapForAnOddTurn) {
  const model::PageDimensions dims = landscape();
  const model::PageDimensions quarter = turned_dimensions(dims, 1);
  // 800 by 600 at (10, 20) turned once becomes 600 by 800 at the origin; turned twice, it keeps
  // its size and moves to the origin.
  EXPECT_EQ(quarter.crop_box, (model::RawBox{0.0F, 0.0F, 600.0F, 800.0F}));
  EXPECT_FLOAT_EQ(quarter.effective_width, 600.0F);
  EXPECT_FLOAT_EQ(quarter.effective_height, 800.0F);
  const model::PageDimensions half = turned_dimensions(dims, 2);
  EXPECT_EQ(half.crop_box, (model::RawBox{0.0F, 0.0F, 800.0F, 600.0F}));
  // Zero turns return the dimensions unchanged, offset included.
  EXPECT_EQ(turned_dimensions(dims, 0), dims);
}

// A box turned in user space and measured on the turned page is the box measured on the page and
// turned in page fractions: links (read as fractions) meet the text (turned before it is measured).
TEST(PageTurn, FractionsTurnLikeThePage) {
  const model::PageDimensions dims = landscape();
  const engine::Box box{110.0, 70.0, 200.0, 30.0};
  for (std::uint8_t turns = 0; turns < 4; ++turns) {
    engine::PageContent content;
    engine::ImageRecord image;
    image.box = box;
    content.images.push_back(image);
    turn_content(content, dims, turns);
    const engine::Box& moved = content.images[0].box;
    // Two routes must agree. One turns the box in user space and then normalises it against the
    // turned page; the other normalises it against the original page and then turns the fractions.
    // The 1e-6 tolerance absorbs float rounding.
    const model::BoundingBox want =
        turned_dimensions(dims, turns)
            .normalize_bbox(true, static_cast<float>(moved.x), static_cast<float>(moved.y),
                            static_cast<float>(moved.width), static_cast<float>(moved.height));
    const model::BoundingBox got = turn_fractions(
        dims.normalize_bbox(true, static_cast<float>(box.x), static_cast<float>(box.y),
                            static_cast<float>(box.width), static_cast<float>(box.height)),
        turns);
    EXPECT_NEAR(got.x, want.x, 1e-6) << int{turns};
    EXPECT_NEAR(got.y, want.y, 1e-6) << int{turns};
    EXPECT_NEAR(got.width, want.width, 1e-6) << int{turns};
    EXPECT_NEAR(got.height, want.height, 1e-6) << int{turns};
  }
}

TEST(PageTurn, LinesKeepTheirDirection) {
  engine::PageContent content;
  engine::Drawing line;
  line.kind = engine::Drawing::Kind::Line;
  // In the landscape crop, one turn takes the ends (100, 100) and (150, 100) to (80, 710) and (80,
  // 660).
  line.box = {100.0, 100.0, 50.0, 0.0};  // rightward
  content.lines.push_back(line);
  turn_content(content, landscape(), 1);
  // Turned clockwise, a rightward line runs downward.
  EXPECT_DOUBLE_EQ(content.lines[0].box.width, 0.0);
  EXPECT_DOUBLE_EQ(content.lines[0].box.height, -50.0);
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::page_turn
