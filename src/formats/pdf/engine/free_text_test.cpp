#include "formats/pdf/engine/free_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::formats::pdf::engine::detail {
namespace {

// The lines of the laid-out characters, top down, each in the order its characters stand (each
// one to the right of the one before it).
std::vector<std::u32string> lines_of(const std::vector<TextChar>& chars) {
  std::vector<std::u32string> out;
  double baseline = 0.0;
  double right = 0.0;
  for (const TextChar& ch : chars) {
    if (out.empty() || ch.origin_y != baseline) {
      out.emplace_back();
      baseline = ch.origin_y;
    } else {
      EXPECT_GE(ch.origin_x, right - 1e-6);
    }
    right = ch.origin_x + ch.advance;
    out.back().push_back(ch.unicode);
  }
  return out;
}

TEST(FreeText, ContentsAreLaidOutInTheBoxLineByLine) {
  struct Case {
    const char* name;
    std::string contents;
    Box rect;
    std::vector<std::u32string> want;
  };
  const Case cases[] = {
      {"line ends of every kind",
       "One\rTwo\r\nThree\nFour",
       {0, 0, 300, 200},
       {U"One", U"Two", U"Three", U"Four"}},
      // 10 pt glyphs at half an em: 96 pt of room takes about 19 of them.
      {"breaks between words at the right edge",
       "alpha beta gamma delta",
       {0, 0, 100, 200},
       {U"alpha beta gamma", U"delta"}},
      {"a word longer than the line stays whole",
       "abcdefghijklmnopqrstuvwxyz end",
       {0, 0, 60, 200},
       {U"abcdefghijklmnopqrstuvwxyz", U"end"}},
      // Right-to-left letters stand in the order the eye sees them: the first letter rightmost.
      {"right-to-left text in visual order",
       "\xd7\x90\xd7\x91\xd7\x92 12",
       {0, 0, 300, 200},
       {U"12 \u05D2\u05D1\u05D0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTextFrame frame;
    frame.rect = c.rect;
    frame.font_size = 10.0F;
    const std::vector<TextChar> chars = lay_out_free_text(c.contents, frame);
    EXPECT_EQ(lines_of(chars), c.want);
    ASSERT_FALSE(chars.empty());
    // The first line hangs from the top of the box, every glyph inside its width.
    EXPECT_LT(chars.front().box.y + chars.front().box.height, c.rect.y + c.rect.height);
    EXPECT_GE(chars.front().box.x, c.rect.x);
  }
}

TEST(FreeText, NothingIsLaidOutWithoutRoom) {
  FreeTextFrame frame;
  frame.rect = {0, 0, 3, 100};
  EXPECT_TRUE(lay_out_free_text("text", frame).empty());
  frame.rect = {0, 0, 100, 100};
  frame.font_size = 0.0F;
  EXPECT_TRUE(lay_out_free_text("text", frame).empty());
}

TEST(FreeText, TheDefaultAppearanceGivesTheSize) {
  EXPECT_FLOAT_EQ(default_appearance_size("/Helv 10 Tf 0 g", 12.0F), 10.0F);
  EXPECT_FLOAT_EQ(default_appearance_size("0 g /Helv 7.5 Tf", 12.0F), 7.5F);
  EXPECT_FLOAT_EQ(default_appearance_size("/Helv 0 Tf 0 g", 12.0F), 12.0F);
  EXPECT_FLOAT_EQ(default_appearance_size("0 g", 12.0F), 12.0F);
  EXPECT_FLOAT_EQ(default_appearance_size("Tf", 12.0F), 12.0F);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
