/*
 * Tests compose_enclosed_letters on characters built by hand with drawn, each with a box from y 68
 * to 75. A sign letter merges with the circle only when the letter's box centre lies inside the
 * circle's box; the order of the two and an unrelated letter inside the circle are checked too. A
 * final test checks that the merged character keeps the circle's geometry.
 */
#include "formats/pdf/engine/enclosed_letters.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

using testing::text_of;

// A character of 7 pt type at x with the given box width, on the baseline y = 70.
TextChar drawn(char32_t unicode, double x, double width) {
  TextChar ch;
  ch.unicode = unicode;
  ch.origin_x = x;
  ch.origin_y = 70.0;
  ch.box = {x, 68.0, width, 7.0};
  ch.advance = static_cast<float>(width);
  ch.font_size = 7.0F;
  return ch;
}

TEST(EnclosedLetters, ALetterInsideACircleReadsAsTheSignTheyMake) {
  struct Case {
    const char* name;
    std::vector<TextChar> page;
    std::u32string want;
  };
  // Worked number: "c" at 86.4 with width 3.1 is centred at 87.95, inside the circle's 84.0 to
  // 91.9. In the "beside" case the letter is centred at 1.5, outside the circle's 10 to 18. "x" is
  // centred inside the circle but has no sign, so both characters stay.
  const Case cases[] = {
      // As a typesetter draws a copyright sign: the letter first, then the circle around it.
      {"c then the circle around it",
       {drawn(U't', 70.0, 3.0), drawn(U' ', 73.0, 2.0), drawn(U'c', 86.4, 3.1),
        drawn(U'\u20DD', 84.0, 7.9), drawn(U'2', 93.6, 3.5)},
       U"t \u00A92"},
      {"the circle first, then R",
       {drawn(U'\u20DD', 10.0, 8.0), drawn(U'R', 12.0, 4.0)},
       U"\u00AE"},
      {"a circle beside the letter keeps both",
       {drawn(U'c', 0.0, 3.0), drawn(U'\u20DD', 10.0, 8.0)},
       U"c\u20DD"},
      {"a circle around another letter keeps both",
       {drawn(U'x', 12.0, 3.0), drawn(U'\u20DD', 10.0, 8.0)},
       U"x\u20DD"},
  };
  for (const Case& c : cases) {
    std::vector<TextChar> chars = c.page;
    compose_enclosed_letters(chars);
    EXPECT_EQ(text_of(chars), c.want) << c.name;
  }
}

// The circle's entry is rewritten to the sign and the letter's entry is erased. The one character
// left therefore has the circle's origin and width.
TEST(EnclosedLetters, TheSignTakesTheCirclesPlace) {
  std::vector<TextChar> chars = {drawn(U'c', 86.4, 3.1), drawn(U'\u20DD', 84.0, 7.9)};
  compose_enclosed_letters(chars);
  ASSERT_EQ(chars.size(), 1U);
  EXPECT_DOUBLE_EQ(chars[0].origin_x, 84.0);
  EXPECT_DOUBLE_EQ(chars[0].box.width, 7.9);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
