#include "formats/pdf/tagged/run_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::formats::pdf::tagged::run_layout {
namespace {

// A span of Courier-like text (6 points a character) at the given place, 10 points high.
TaggedTextSpan piece(const std::string& text, float x, float y, float size = 10.0f) {
  TaggedTextSpan tagged;
  tagged.span.text = text;
  tagged.span.font_size = size;
  tagged.span.bbox = kivo::model::BoundingBox{x, y, 6.0f * static_cast<float>(text.size()), size};
  return tagged;
}

TEST(RunLayout, ParagraphsOfARunStartWhereThePageShowsThem) {
  const std::vector<TaggedTextSpan> spans = {
      // A paragraph of three lines on a 12-point pitch whose pieces (a link) sit on its lines.
      piece("The first paragraph of the run holds", 72, 100), piece("a link", 300, 100),
      piece("and runs on over three lines of text", 72, 112),
      piece("to end short.", 72, 124),
      // After a line that ended short, a new sentence starts a paragraph.
      piece("A second paragraph follows without a gap and", 72, 136),
      piece("ends here.", 72, 148),
      // A gap wider than the run's pitch.
      piece("A third paragraph after a gap.", 72, 172),
      // A line that ended short before lower-case text goes on (a forced break in a sentence).
      piece("so this line", 72, 184),
      // Text in another size.
      piece("Small print under it.", 72, 196, 7.0f),
  };
  const std::vector<bool> want = {true, false, false, false, true, false, true, false, true};
  EXPECT_EQ(paragraph_starts(spans), want);
}

TEST(RunLayout, LinesBesideAFloatKeepTheirOwnMeasure) {
  // Lines set narrower beside a floating box, then wider under it: the narrow ones are not short.
  const std::vector<TaggedTextSpan> spans = {
      piece("Text beside a box sets lines", 72, 100), piece("of this measure while the", 72, 112),
      piece("box stands to the right of", 72, 124),
      piece("them and then runs wider under the box once it ends", 72, 136),
      piece("so that the lines are longer.", 72, 148)};
  EXPECT_EQ(paragraph_starts(spans), (std::vector<bool>{true, false, false, false, false}));
}

TEST(RunLayout, TextSetAfterTheRunsOwnOnALineReachesButDoesNotEndTheLine) {
  // Fields of a form: each label's line holds its field's placeholder after it.
  const std::vector<TaggedTextSpan> fields = {
      piece("Sign Up For Breaking News Alerts", 72, 100), piece("Email Address *", 72, 112),
      piece("Your email address", 170, 112), piece("ZIP Code *", 72, 124)};
  const std::vector<Piece> placeholder = {Piece::Own, Piece::Own, Piece::Trailing, Piece::Own};
  // The label's line ended short: the next label starts a paragraph. Read as the run's own text,
  // the placeholder fills the line and the two fields run together.
  EXPECT_EQ(paragraph_starts(fields, placeholder), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(paragraph_starts(fields), (std::vector<bool>{true, false, false, false}));
  // A placeholder shows how far the lines reach: a short line under it ended short.
  const std::vector<TaggedTextSpan> under = {
      piece("ZIP Code *", 72, 100), piece("ZIP code", 140, 100), piece("Search form", 72, 112),
      piece("Enter your keywords", 72, 124)};
  const std::vector<Piece> first_placeholder = {Piece::Own, Piece::Trailing, Piece::Own,
                                                Piece::Own};
  EXPECT_EQ(paragraph_starts(under, first_placeholder),
            (std::vector<bool>{true, false, true, true}));
}

}  // namespace
}  // namespace kivo::formats::pdf::tagged::run_layout
