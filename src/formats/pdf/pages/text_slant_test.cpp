#include "formats/pdf/pages/text_slant.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kivo::formats::pdf::pages::text_slant {
namespace {

const model::PageDimensions kLetter{{0, 0, 612, 792}, {0, 0, 612, 792}, 0, 612, 792};

// Three lines of six four-letter words, 6 pt a letter and 6 pt between words; each word level at
// its own baseline, which falls by `slope` per point along the line, a little uneven (`jitter`).
engine::PageContent words_on_lines(double slope, double jitter) {
  engine::PageContent content;
  constexpr double kUneven[] = {0.0, 0.4, -0.3, 0.2, -0.5, 0.3};
  int number = 0;
  for (int line = 0; line < 3; ++line) {
    double x = 72.0;
    for (int word = 0; word < 6; ++word, ++number) {
      const double base = 700.0 - 14.0 * line - slope * (x - 72.0) + jitter * kUneven[number % 6];
      for (int letter = 0; letter < 4; ++letter) {
        engine::TextChar ch;
        ch.unicode = U'a';
        ch.origin_x = x;
        ch.origin_y = base;
        ch.box = {x, base - 2.0, 6.0, 10.0};
        ch.font_size = 10.0F;
        ch.advance = 6.0F;
        content.chars.push_back(ch);
        x += 6.0;
      }
      x += 6.0;
    }
  }
  engine::TextSpan span;
  span.char_count = 4;
  content.spans.push_back(span);
  return content;
}

// Twelve rows of three columns 180 pt apart, drawn row by row across the columns; each column's
// line holds five words with a space drawn between them (ending 15 pt short of the next column), on
// one baseline, 2.5 pt below the line of the column before it (a tax form's columns, each set a
// little lower than the one before).
engine::PageContent stepped_columns() {
  engine::PageContent content;
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 3; ++column) {
      double x = 42.0 + 180.0 * column;
      const double base = 700.0 - 10.0 * row - 2.5 * column;
      for (int pos = 0; pos < 30; ++pos) {
        engine::TextChar ch;
        ch.unicode = pos % 7 == 6 ? U' ' : U'a';
        ch.origin_x = x;
        ch.origin_y = base;
        ch.box = {x, base - 2.0, 5.5, 10.0};
        ch.font_size = 9.5F;
        ch.advance = 5.5F;
        content.chars.push_back(ch);
        x += 5.5;
      }
    }
  }
  return content;
}

TEST(TextSlant, WordsSetAlongASlantAreLevelled) {
  engine::PageContent content = words_on_lines(0.04, 1.0);
  const double slope = text_slope(content);
  EXPECT_NEAR(slope, -0.04, 0.004);
  level_text(content, kLetter, slope);
  // Every line's words now share one baseline, within their own unevenness (0.9 pt): before, its
  // last word stood 6 pt below its first.
  for (std::size_t line = 0; line < 3; ++line) {
    const double first = content.chars[line * 24].origin_y;
    for (std::size_t idx = line * 24; idx < (line + 1) * 24; ++idx)
      EXPECT_NEAR(content.chars[idx].origin_y, first, 1.5) << idx;
  }
  // A span's box is its characters' again.
  EXPECT_DOUBLE_EQ(content.spans.front().box.y, content.chars.front().box.y);
}

TEST(TextSlant, ASlantInPartOfThePageDoesNotLevelIt) {
  // The slanted words of words_on_lines beside level body text holding more characters, each of
  // its lines one piece: a picture of a page set askew beside the page's own text.
  engine::PageContent content = words_on_lines(0.04, 1.0);
  for (int line = 0; line < 6; ++line) {
    double x = 300.0;
    for (int letter = 0; letter < 40; ++letter) {
      engine::TextChar ch;
      ch.unicode = U'b';
      ch.origin_x = x;
      ch.origin_y = 700.0 - 14.0 * line;
      ch.box = {x, ch.origin_y - 2.0, 6.0, 10.0};
      ch.font_size = 10.0F;
      ch.advance = 6.0F;
      content.chars.push_back(ch);
      x += 6.0;
    }
  }
  EXPECT_EQ(text_slope(content), 0.0);
}

TEST(TextSlant, LevelAndUnevenTextIsLeftAsItIs) {
  // Words of one baseline, and words whose baselines wander without a slant, measure no slope.
  EXPECT_EQ(text_slope(words_on_lines(0.0, 0.0)), 0.0);
  EXPECT_EQ(text_slope(words_on_lines(0.0, 1.0)), 0.0);
  // Lines of several words on one level baseline are set level, however the next column's lines
  // stand beside them: the columns step 2.5 pt down from one to the next.
  EXPECT_EQ(text_slope(stepped_columns()), 0.0);
  engine::PageContent content = words_on_lines(0.0, 0.0);
  const engine::PageContent before = content;
  level_text(content, kLetter, 0.0);
  EXPECT_EQ(content.chars.front().origin_y, before.chars.front().origin_y);
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text_slant
