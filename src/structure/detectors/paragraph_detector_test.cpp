#include "structure/detectors/paragraph_detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors {
namespace {

using testing::box;
using testing::format_hint;
using testing::line;
using testing::text;

// 10 pt lines on a Letter page (792 pt high): boxes 13.7 pt high, at the given baseline offsets
// in points from the top of the text, from x 0.1.
constexpr float kPageHeight = 792.0f;
constexpr float kLineHeight = 13.7f / kPageHeight;

model::Primitive line_at(float top_pt, float x = 0.1f, float size = 10.0f) {
  model::Primitive primitive =
      text("line", box(x, 0.1f + top_pt / kPageHeight, 0.35f, kLineHeight));
  primitive.text()->font_size = size;
  return primitive;
}

std::vector<model::Primitive> lines_at(std::initializer_list<float> tops_pt) {
  std::vector<model::Primitive> out;
  for (float top : tops_pt)
    out.push_back(line_at(top));
  return out;
}

DetectionContext letter_page() {
  DetectionContext context;
  model::PageDimensions dimensions;
  dimensions.effective_width = 612.0f;
  dimensions.effective_height = kPageHeight;
  context.page_dimensions = dimensions;
  return context;
}

std::vector<std::size_t> hinted_indices(const std::vector<DetectedHint>& hints) {
  std::vector<std::size_t> out;
  for (const DetectedHint& hint : hints)
    out.push_back(hint.primitive_index);
  return out;
}

TEST(ParagraphDetector, SplitsWhereTheLinesStopFormingOneBlock) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::size_t> want;
  };
  std::vector<model::Primitive> ruled = lines_at({0, 12});
  ruled.insert(ruled.begin() + 1, line(box(0.1f, 0.11f, 0.5f, 0.0f)));
  // A white bar laid under each line (a producer's text background), drawn before the line.
  std::vector<model::Primitive> backed = lines_at({0, 12, 24});
  for (std::size_t line_idx = 3; line_idx-- > 0;) {
    model::Primitive bar = line(box(0.1f, backed[line_idx].bbox.y, 0.35f, kLineHeight));
    backed.insert(backed.begin() + static_cast<std::ptrdiff_t>(line_idx), std::move(bar));
  }
  // A frame's edge drawn through the first line's glyphs past its left end, sorted after it by its
  // top (a turned box's corner reaching into another box's side), lies above its baseline.
  std::vector<model::Primitive> crossed = lines_at({0, 12});
  crossed.insert(crossed.begin() + 1,
                 line(box(0.05f, crossed[0].bbox.y + 0.3f * kLineHeight, 0.2f, 0.0f)));
  // A stroke within the line's ends may underline other text drawn over it: it splits.
  std::vector<model::Primitive> crossed_within = lines_at({0, 12});
  crossed_within.insert(crossed_within.begin() + 1,
                        line(box(0.15f, crossed[0].bbox.y + 0.3f * kLineHeight, 0.1f, 0.0f)));
  std::vector<model::Primitive> headed = lines_at({0, 12});
  headed.insert(headed.begin() + 1, text("Heading", box(0.1f, 0.11f, 0.5f, 0.0f))
                                        .with_hint(format_hint(model::HintKind::Heading{2})));
  std::vector<model::Primitive> all_hinted = lines_at({0, 12});
  for (model::Primitive& primitive : all_hinted)
    primitive.hints.push_back(format_hint());
  std::vector<model::Primitive> indented = lines_at({0, 12, 24, 36});
  indented[2].bbox.x += 12.0f / 612.0f;
  std::vector<model::Primitive> sizes = lines_at({0, 12, 24});
  sizes[2].text()->font_size = 12.0f;
  // The next column starts back at the top, beside the first: after a sentence's end, or taking
  // up at its top the sentence the first column breaks off at its foot.
  std::vector<model::Primitive> columns = {line_at(0), line_at(12), line_at(0, 0.5f),
                                           line_at(12, 0.5f)};
  const std::vector<model::Primitive> broken_sentence = columns;
  // The next column's line under a line of its own (set in another size) does not open that
  // column: it takes up no sentence from the first.
  const std::vector<model::Primitive> under_a_line = {line_at(0),        line_at(12),
                                                      line_at(24),       line_at(12, 0.5f),
                                                      line_at(24, 0.5f), line_at(0, 0.5f, 12.0f)};
  columns[1].text()->content = "line.";
  // Pieces of one line (a word in italics between two runs) are one line.
  std::vector<model::Primitive> pieces = {line_at(0), line_at(0.5f, 0.46f), line_at(12)};
  const Case cases[] = {
      {"no unhinted text", all_hinted, {}},
      {"a single line", lines_at({0}), {0}},
      {"a steady pitch is one paragraph", lines_at({0, 12, 24, 36, 48, 60}), {0}},
      {"a looser steady pitch is one paragraph too", lines_at({0, 14, 28, 42}), {0}},
      {"a blank line starts a paragraph", lines_at({0, 12, 24, 48, 60}), {0, 3}},
      {"a pitch wider than the paragraph's starts one", lines_at({0, 12, 24, 39, 51}), {0, 3}},
      {"an indented line starts a paragraph", indented, {0, 2}},
      {"another size starts a paragraph", sizes, {0, 2}},
      {"another column starts a paragraph", columns, {0, 2}},
      {"a sentence broken at a column's foot runs on in the next", broken_sentence, {0}},
      {"a line under another line of the next column starts a paragraph", under_a_line, {0, 3, 5}},
      {"pieces of one line", pieces, {0}},
      {"a rule between the lines splits", ruled, {0, 2}},
      {"a frame's edge through a line's glyphs does not split", crossed, {0}},
      {"a stroke through its glyphs within the line's ends splits", crossed_within, {0, 2}},
      {"hinted text between lines does not split", headed, {0}},
      {"a bar as tall as a line under each line does not split", backed, {1}},
  };
  for (const Case& c : cases) {
    const std::vector<DetectedHint> hints = ParagraphDetector().detect(c.primitives, letter_page());
    EXPECT_EQ(hinted_indices(hints), c.want) << c.name;
    for (const DetectedHint& hint : hints) {
      EXPECT_TRUE(hint.hint.kind.is<model::HintKind::Paragraph>()) << c.name;
      EXPECT_EQ(hint.hint.source.detector(), "ParagraphDetector") << c.name;
      EXPECT_FLOAT_EQ(hint.hint.confidence, 0.7f) << c.name;
    }
  }
}

// A 10 pt line of prose: `chars` characters of 5 pt each from x (points), set at `top_pt`.
model::Primitive prose_at(float top_pt, float x_pt, std::string words) {
  const float width = 5.0f * static_cast<float>(words.size()) / 612.0f;
  model::Primitive primitive =
      text(std::move(words), box(x_pt / 612.0f, 0.1f + top_pt / kPageHeight, width, kLineHeight));
  primitive.text()->font_size = 10.0f;
  return primitive;
}

// The same line set flush right against `right_pt`.
model::Primitive prose_right_of(float top_pt, float right_pt, std::string words) {
  const float x_pt = right_pt - 5.0f * static_cast<float>(words.size());
  return prose_at(top_pt, x_pt, std::move(words));
}

TEST(ParagraphDetector, LinesOfOneSteadyPitchAndEitherEdgeFormOneParagraph) {
  // A line from x_pt reaching x 420 points (its page number flush right), whatever its length.
  auto entry = [](float top_pt, float x_pt, std::string words) {
    model::Primitive primitive = prose_at(top_pt, x_pt, std::move(words));
    primitive.bbox.width = (420.0f - x_pt) / 612.0f;
    return primitive;
  };
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      // Double spacing: a 24 pt pitch is the page's usual one; the indent starts the second one.
      {"double spaced",
       {prose_at(0, 100, "The ferry left at dawn and crossed the bay before"),
        prose_at(24, 72, "the wind rose, and the crew kept the crates under cover"),
        prose_at(48, 72, "all the way over."),
        prose_at(72, 100, "Then the sea ran high along the shore and the boat"),
        prose_at(96, 72, "came into the lee of the island.")},
       {0, 3}},
      // Flush right: the ragged left edge is no indent; a blank line ends the paragraph.
      {"flush right",
       {prose_right_of(0, 420, "The ferry left at dawn and crossed the bay"),
        prose_right_of(12, 420, "before the wind rose, and the crew kept the"),
        prose_right_of(24, 420, "crates under a heavy canvas all the way over"),
        prose_right_of(36, 420, "to the island."),
        prose_right_of(60, 420, "Then the sea ran high along the north shore.")},
       {0, 4}},
      // A hanging first line: its sentence runs on into the indented lines; the next paragraph
      // comes back out to the margin.
      {"hanging indent",
       {prose_at(0, 72, "The ferry left at dawn. They are not fond of rules. And"),
        prose_at(12, 96, "they have no respect for the timetable of the harbour"),
        prose_at(24, 96, "master at all."),
        prose_at(36, 72, "Then the sea ran high along the north shore of the bay"),
        prose_at(48, 96, "and the boat came into the lee of the island.")},
       {0, 3}},
      // Entries of a contents page: page numbers flush right, entries at two set indents.
      {"set indents with their ends flush right",
       {entry(0, 72, "Background of the survey 14"), entry(12, 90, "Principles of the count 15"),
        entry(24, 90, "Rules of the route 17"), entry(36, 72, "Methods used in the field 20"),
        entry(48, 90, "Weights of the samples 22")},
       {0, 1, 4}},
      // References set with a hanging indent: a label, then the text, whose wrapped lines start
      // under its first word in capitals or figures.
      {"labelled entries with hanging lines",
       {prose_at(0, 72, "[1]"), prose_at(0, 88, "C. Chambers and D. Ungar. Customization: the"),
        prose_at(12, 88, "Technology for SELF, a Dynamically-Typed Language."),
        prose_at(24, 72, "[2]"),
        prose_at(24, 88, "LuaJIT roadmap 2008 - http://lua-users.org/2008-"),
        prose_at(36, 88, "02/msg00051.html.")},
       {0, 3}},
      // A one-line paragraph indented and filling the line: the line at its indent under it,
      // whose next line goes back to the margin, starts the next paragraph.
      {"an indented one-line paragraph before an indented start",
       {prose_at(0, 84, "Closing the loop. Trace recording ends in several ways."),
        prose_at(12, 84, "Ideally, the trace reaches the loop header it started"),
        prose_at(24, 72, "from with the same type map as it had on its entry there"),
        prose_at(36, 72, "and the trace jumps back.")},
       {0, 1}},
      // A line ending short of the measure with a full stop before a new sentence.
      {"short line before a sentence",
       {prose_at(0, 72, "The ferry left at dawn and crossed the bay before the"),
        prose_at(12, 72, "wind rose."),
        prose_at(24, 72, "Then the sea ran high along the north shore of the bay"),
        prose_at(36, 72, "and the boat came into the lee of the island.")},
       {0, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hinted_indices(ParagraphDetector().detect(c.primitives, letter_page())), c.want)
        << c.name;
  }
}

TEST(ParagraphDetector, LinesSetAroundAPictureAndHeadsOnLinesOfTheirOwn) {
  // A picture 128 points wide beside the second to fourth lines: left of them from x 72, the lines
  // starting right of it at 210 points, or right of them from 220, the lines ending short of it;
  // the third and fourth lines end sentences.
  const model::Primitive left_picture =
      testing::rectangle(box(72.0f / 612.0f, 0.1f + 10.0f / kPageHeight, 128.0f / 612.0f, 0.05f));
  const model::Primitive right_picture =
      testing::rectangle(box(220.0f / 612.0f, 0.1f + 10.0f / kPageHeight, 128.0f / 612.0f, 0.05f));
  // A line from x_pt to right_pt.
  auto beside = [](float top_pt, float x_pt, float right_pt, std::string words) {
    model::Primitive primitive = prose_at(top_pt, x_pt, std::move(words));
    primitive.bbox.width = (right_pt - x_pt) / 612.0f;
    return primitive;
  };
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {"lines starting along a picture on their left",
       {left_picture, prose_at(0, 72, "The ferry left at dawn and crossed the bay before the"),
        beside(12, 210, 335, "wind rose, and the crew kept"),
        beside(24, 210, 335, "the crates covered."), beside(36, 210, 335, "Then they went over."),
        prose_at(48, 72, "Then the sea ran high along the north shore of the bay"),
        prose_at(60, 72, "and the boat came into the lee of the island.")},
       {1}},
      {"lines ending along a picture on their right",
       {right_picture, prose_at(0, 72, "The ferry left at dawn and crossed the bay before the"),
        beside(12, 72, 215, "wind rose and the crew"), beside(24, 72, 215, "kept them covered."),
        beside(36, 72, 215, "Then they went over."),
        prose_at(48, 72, "Then the sea ran high along the north shore of the bay"),
        prose_at(60, 72, "and the boat came into the lee of the island.")},
       {1}},
      {"heads in lower case on lines of their own",
       {prose_at(0, 72, "compiled-code (B)"),
        prose_at(12, 72, "The ferry left at dawn and crossed the bay before the"),
        prose_at(24, 72, "wind rose."), prose_at(36, 72, "xpcshell (X)"),
        prose_at(48, 72, "Then the sea ran high along the north shore of the bay")},
       {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hinted_indices(ParagraphDetector().detect(c.primitives, letter_page())), c.want)
        << c.name;
  }
}

TEST(ParagraphDetector, LargerLinesAreLeftToTheHeadingRules) {
  // Body text at 10 pt: a 14 pt title line gets no paragraph start; the body after it does.
  DetectionContext context = letter_page();
  context.font_histogram.counts = {{100, 50}};
  context.font_histogram.total = 50;
  std::vector<model::Primitive> page = {line_at(0, 0.1f, 14.0f), line_at(24), line_at(36)};
  EXPECT_EQ(hinted_indices(ParagraphDetector().detect(page, context)),
            (std::vector<std::size_t>{1}));
}

TEST(ParagraphDetector, WithoutPageSizeTheLineHeightIsTheEm) {
  // Boxes 0.01 high: pitches up to 0.015 join, wider ones split.
  std::vector<model::Primitive> page;
  for (float top : {0.1f, 0.112f, 0.124f, 0.150f})
    page.push_back(text("line", box(0.1f, top, 0.5f, 0.01f)));
  EXPECT_EQ(hinted_indices(ParagraphDetector().detect(page, {})), (std::vector<std::size_t>{0, 3}));
}

TEST(ParagraphDetector, ConfidenceIsClampedAndValidateResetsSettings) {
  ParagraphDetector::Settings loud;
  loud.confidence = 1.3f;
  const std::vector<DetectedHint> hints =
      ParagraphDetector(loud).detect(lines_at({0.1f}), DetectionContext{});
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_FLOAT_EQ(hints[0].hint.confidence, 1.0f);

  ParagraphDetector::Settings wrong;
  wrong.gap_factor = -2.0f;
  wrong.confidence = 1.3f;
  ParagraphDetector detector(wrong);
  EXPECT_EQ(detector.validate(),
            (std::vector<std::string>{
                "ParagraphDetector: gap_factor -2 clamped to 1.5 (must be > 0.0)",
                "ParagraphDetector: confidence 1.3 clamped to 0.7 (must be in [0.0, 1.0])"}));
  EXPECT_FLOAT_EQ(detector.settings().gap_factor, 1.5f);
  EXPECT_FLOAT_EQ(detector.settings().confidence, 0.7f);
  EXPECT_TRUE(detector.validate().empty());
  EXPECT_EQ(detector.name(), "paragraph");
}

}  // namespace
}  // namespace kivo::structure::detectors
