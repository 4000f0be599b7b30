#include "formats/pdf/pages/text/word_pieces.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf::pages::text::word_pieces {
namespace {

// A 1000 x 1000 pt page, so that page fractions are thousandths of points.
model::PageDimensions page() {
  model::PageDimensions dims;
  dims.effective_width = 1000.0f;
  dims.effective_height = 1000.0f;
  return dims;
}

// A span of `text` in 10 pt type whose characters are 5 pt wide and stand from x (points) on,
// their boxes' bottoms at `bottom` (points, y downward).
types::TextSpan span(const std::string& text, float x, float bottom = 100.0f, bool bold = false) {
  types::TextSpan out;
  out.text = text;
  out.font_name = bold ? "Helvetica-Bold" : "Helvetica";
  out.font_size = 10.0f;
  out.bold = bold;
  for (const char ch : text) {
    out.char_positions.push_back(
        {static_cast<char32_t>(ch), model::BoundingBox{x / 1000.0f, (bottom - 12.0f) / 1000.0f,
                                                       5.0f / 1000.0f, 12.0f / 1000.0f}});
    x += 5.0f;
  }
  out.bbox = model::BoundingBox{out.char_positions.front().bbox.x, (bottom - 12.0f) / 1000.0f,
                                5.0f * static_cast<float>(text.size()) / 1000.0f, 0.012f};
  return out;
}

using kivo::formats::pdf::testing::span_texts;

TEST(WordPieces, PiecesThatTouchOnOneBaselineJoin) {
  // "un" + bold "bold" + "ed": one word; it takes the style of its longest piece.
  const std::vector<types::TextSpan> joined = join_word_pieces(
      {span("un", 0.0f), span("bold", 10.0f, 100.0f, true), span("ed", 30.0f)}, page());
  ASSERT_EQ(span_texts(joined), std::vector<std::string>{"unbolded"});
  EXPECT_TRUE(joined[0].bold);
  EXPECT_EQ(joined[0].char_positions.size(), 8u);
  EXPECT_FLOAT_EQ(joined[0].bbox.width, 0.04f);

  struct Case {
    const char* name;
    types::TextSpan second;
  };
  types::TextSpan other_mcid = span("b", 5.0f);
  other_mcid.mcid = 3;
  types::TextSpan space_first = span(" b", 5.0f);
  space_first.text = "b";
  const Case apart[] = {
      {"a word gap of 0.2 em", span("b", 7.0f)},
      {"a baseline 0.3 em lower (a subscript)", span("b", 5.0f, 103.0f)},
      {"another marked-content sequence", other_mcid},
      {"white space kept at the start of its positions", space_first},
  };
  for (const Case& c : apart) {
    EXPECT_EQ(join_word_pieces({span("a", 0.0f), c.second}, page()).size(), 2u) << c.name;
  }
}

TEST(WordPieces, AnIndexSetSmallerLeavesTheWordItsLettersSize) {
  // "T" in 10 pt and its index in 7 pt, touching on about one baseline: the word keeps 10 pt
  // whichever piece has more characters, unless the longer piece is letters (small capitals).
  const auto small = [](const std::string& text, float x) {
    types::TextSpan out = span(text, x);
    out.font_size = 7.0f;
    return out;
  };
  struct Case {
    const char* name;
    std::vector<types::TextSpan> pieces;
    float size;
  };
  const Case cases[] = {
      {"an index of figures after a letter", {span("T", 0.0f), small("16", 5.0f)}, 10.0f},
      {"figures, comma and figure", {span("T", 0.0f), small("23,1", 5.0f)}, 10.0f},
      {"an index before the word", {small("12", 0.0f), span("C", 10.0f)}, 10.0f},
      {"small capitals after a capital", {span("E", 0.0f), small("STIMATED", 5.0f)}, 7.0f},
  };
  for (const Case& c : cases) {
    const std::vector<types::TextSpan> joined = join_word_pieces(c.pieces, page());
    ASSERT_EQ(joined.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(joined[0].font_size, c.size) << c.name;
  }
}

// Vertical writing on a page read turned lies level: its pieces join as level text's do, but not
// to a piece of another direction.
TEST(WordPieces, PiecesJoinOnlyWithinOneDirection) {
  using model::TextDirection;
  struct Case {
    TextDirection first;
    TextDirection second;
    std::size_t spans;
  };
  for (const Case& c : {Case{TextDirection::Ttb, TextDirection::Ttb, 1},
                        Case{TextDirection::Ltr, TextDirection::Ttb, 2},
                        Case{TextDirection::Ttb, TextDirection::Ltr, 2},
                        Case{TextDirection::Rtl, TextDirection::Rtl, 2}}) {
    types::TextSpan first = span("a", 0.0f);
    types::TextSpan second = span("b", 5.0f);
    first.direction = c.first;
    second.direction = c.second;
    EXPECT_EQ(join_word_pieces({first, second}, page()).size(), c.spans)
        << static_cast<int>(c.first) << " " << static_cast<int>(c.second);
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text::word_pieces
