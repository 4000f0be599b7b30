#include "structure/detectors/list/list_detector.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "structure/detectors/list/helpers.hpp"
#include "structure/detectors/list/prefix.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors {
namespace {

using list::ListMarker;
using testing::box;

TEST(ListPrefix, RecognisesBulletsAndLabels) {
  struct Case {
    const char* text;
    ListMarker want;
  };
  const Case cases[] = {
      {"- Apples", ListMarker::Unordered},
      {"-Apples", ListMarker::None},
      {"- ", ListMarker::None},
      {"* Pears", ListMarker::Unordered},
      {"\u2022 Apples", ListMarker::Unordered},
      {"\u2022Apples", ListMarker::None},
      {"\u2022", ListMarker::Unordered},
      {"\u25e6\tPlums", ListMarker::Unordered},
      {"\u2013 dash", ListMarker::Unordered},
      {"  3) indented", ListMarker::Ordered},
      {"1. Apples", ListMarker::Ordered},
      {"1.", ListMarker::Ordered},
      {"1.5 kg", ListMarker::None},
      {"2.1", ListMarker::None},
      {"0. zero", ListMarker::None},
      {"100. hundred", ListMarker::None},
      {"(12) Clause", ListMarker::Ordered},
      {"iv) Clause", ListMarker::Ordered},
      {"(12a) Clause", ListMarker::None},
      {"[12] A. Author, A reference.", ListMarker::Ordered},
      {"[3]", ListMarker::Ordered},
      {"[0] zero", ListMarker::None},
      {"[1234] too long", ListMarker::None},
      {"[a] letter", ListMarker::None},
      {"[2]x glued", ListMarker::None},
      {"vii. Clause", ListMarker::Ordered},
      {"vix. Clause", ListMarker::None},
      {"(xxi)", ListMarker::None},
      {"XII. Part", ListMarker::Ordered},
      {"B. Item", ListMarker::Ordered},
      {"(a", ListMarker::None},
      {"ab. text", ListMarker::None},
      {"+5. plus", ListMarker::None},
      {"(+5) plus", ListMarker::Ordered},
      {"Plain text.", ListMarker::None},
      {"", ListMarker::None},
      {"   ", ListMarker::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list::detect_list_prefix(c.text), c.want) << c.text;
  EXPECT_FALSE(list::is_ordered_label("+"));
  EXPECT_FALSE(list::is_ordered_label("1234567"));
  EXPECT_TRUE(list::is_ordered_label("xViII"));
}

TEST(ListPrefix, DefinitionTerms) {
  EXPECT_EQ(list::detect_definition_prefix("  Apple: a fruit "), std::optional<std::size_t>(5));
  EXPECT_EQ(list::detect_definition_prefix("One two three four: yes"),
            std::optional<std::size_t>(18));
  EXPECT_FALSE(list::detect_definition_prefix("One two three four five: no"));
  EXPECT_FALSE(list::detect_definition_prefix("Apple:a fruit"));
  EXPECT_FALSE(list::detect_definition_prefix("Apple:"));
  EXPECT_FALSE(list::detect_definition_prefix(": orphan"));
  EXPECT_FALSE(list::detect_definition_prefix("no colon here"));
}

TEST(ListPrefix, NumbersRunningOnInAnItemsSentence) {
  struct Case {
    const char* before;
    std::optional<unsigned> previous;
    const char* line;
    bool runs_on;
    bool ends_sentence;  // under an item without a number, the label ends the sentence above
  };
  const Case cases[] = {
      {"reaching a level of", 2, "1. Since then", true, true},
      {"reaching a level of", 2, "3. The next item", false, true},  // the next number
      {"ends its sentence.", 2, "1. Since then", false, false},
      {"introduces them:", 2, "1. First", false, false},
      {"reaching a level of", std::nullopt, "1. Since then", false, true},  // no numbered item
      {"enough for the median to become", std::nullopt, "1) Since then", false, true},
      {"reaching a level of", 2, "Since then", false, false},
      {"reaching a level of", 2, "1.5 kg were", false, false},
      {"the first, the second,", 2, "1. Since then", true, true},
      {"in Proceedings, pages 291\u2013", 15, "300. ACM New York", true, true},  // a range broken
      {"a line broken in a hyphen-", 4, "2. ated word", true, true},
      {"in Proceedings, pages 291\u2013", 15, "16. Next entry", false, true},  // the next number
      {"and mark the wettest", 3, "[1] Count the hedges", false, false},  // a list of its own kind
      {"\ub9d0\ud568", 2, "1) \ud55c\uad6d", false, false},  // no letter case: a restarted count
      {"Sets of one kind.", std::nullopt, "1. Count the records", false, false},
      {"enough for the median to become", std::nullopt, "A. Since then", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list::number_runs_on(c.before, c.previous, c.line), c.runs_on) << c.line;
    EXPECT_EQ(list::number_ends_sentence(c.before, c.line), c.ends_sentence)
        << c.before << " / " << c.line;
  }
  EXPECT_EQ(list::leading_item_number("  12. Apples"), std::optional<unsigned>(12));
  EXPECT_EQ(list::leading_item_number("3)"), std::optional<unsigned>(3));
  EXPECT_EQ(list::leading_item_number("[15] I. Piumarta"), std::optional<unsigned>(15));
  EXPECT_FALSE(list::leading_item_number("(3) Apples"));
  EXPECT_FALSE(list::leading_item_number("[3.1] Scope"));
  EXPECT_FALSE(list::leading_item_number("[3]x"));
  EXPECT_FALSE(list::leading_item_number("2.1 Scope"));
}

TEST(ListPrefix, NoteNumberAfterASentence) {
  struct Case {
    const char* text;
    bool note;
  };
  const Case cases[] = {
      {"start recording the inner loop. 2", true},
      {"as the table shows! 12", true},
      {"was it ever measured? 3", true},
      {"as shown in Fig. 2", false},   // an abbreviation in capitals
      {"see pp. 12", false},           // a short abbreviation
      {"the inner loop.2", false},     // no space before the number
      {"the inner loop. 2024", false}, // a year, not a note
      {"the loop ran 2", false},
      {"2", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list::note_number_after_sentence(c.text), c.note) << c.text;
}

TEST(ListPrefix, LetterLabelsAndTheirSequence) {
  struct Case {
    const char* open;
    const char* line;
    bool letter;   // the line opens with a label of one letter
    bool follows;  // its label comes right after the open item's
  };
  const Case cases[] = {
      {"a. First", "b. Second", true, true},
      {"(c) Third", "(d) Fourth", true, true},
      {"A) First", "B) Second", true, true},
      {"III. Results", "IV. Discussion", false, true},
      {"iv) fourth", "v) fifth", true, true},
      {"a. First", "c. Third", true, false},
      {"a. First", "B. Second", true, false},  // another letter case
      {"[2] J. Smith,", "D. Jones, and", true, false},
      {"[1] A. Hundepool, S. Giessing,", "E. Schulte-Nordholt", true, false},
      {"3. Third", "4. Fourth", false, false},  // numbers are no letters' sequence
      {"b. Second", "Be it so", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list::opens_with_letter_label(c.line), c.letter) << c.line;
    EXPECT_EQ(list::label_follows(c.open, c.line), c.follows) << c.open << " / " << c.line;
  }
}

TEST(ListHelpers, DominantLeftMargin) {
  const model::BoundingBox edges[] = {box(0.3f, 0, 0, 0), box(0.1f, 0, 0, 0), box(0.104f, 0, 0, 0),
                                      box(0.3f, 0, 0, 0), box(0.0996f, 0, 0, 0)};
  EXPECT_FLOAT_EQ(list::dominant_left_margin(edges), 0.1f);
  EXPECT_EQ(list::dominant_left_margin({}), 0.0f);
}

// A page of boxes, one primitive per line, primitives numbered in box order.
struct Page {
  std::vector<model::Primitive> primitives;
  std::vector<layout::TextBox> boxes;

  void add_box(float x, std::vector<std::string> lines) {
    std::vector<std::pair<float, std::string>> placed;
    for (std::string& content : lines)
      placed.emplace_back(x, std::move(content));
    add_lines(std::move(placed));
  }
  // One box of lines each at its own x.
  void add_lines(std::vector<std::pair<float, std::string>> lines) {
    std::vector<layout::TextLine> text_lines;
    for (auto& [x, content] : lines) {
      const float y = 0.05f + 0.02f * static_cast<float>(primitives.size());
      const model::BoundingBox bbox = box(x, y, 0.4f, 0.01f);
      layout::TextSpan span;
      span.text = content;
      span.primitive_index = primitives.size();
      span.bbox = bbox;
      text_lines.push_back(layout::TextLine::from_spans({span}));
      primitives.push_back(testing::text(std::move(content), bbox));
    }
    boxes.push_back(layout::TextBox::from_lines(std::move(text_lines)));
  }
  // A span of a row, set in `size_pt` type.
  struct Piece {
    std::string text;
    model::BoundingBox bbox;
    float size_pt = 0.0f;
  };
  // One box of one line whose pieces are each a span of its own primitive.
  void add_row(std::vector<Piece> pieces) {
    std::vector<layout::TextSpan> spans;
    for (Piece& piece : pieces) {
      layout::TextSpan span;
      span.text = piece.text;
      span.primitive_index = primitives.size();
      span.bbox = piece.bbox;
      span.font_size = piece.size_pt;
      primitives.push_back(testing::text(std::move(piece.text), piece.bbox));
      spans.push_back(std::move(span));
    }
    boxes.push_back(layout::TextBox::from_lines({layout::TextLine::from_spans(std::move(spans))}));
  }
  DetectionContext context() const {
    DetectionContext out;
    out.text_boxes = boxes;
    return out;
  }
};

// "d<depth><o|u>g<group>@<confidence>" per primitive, "-" without a hint.
std::vector<std::string> items(const std::vector<model::Primitive>& primitives,
                               const DetectionContext& context,
                               ListDetector::Settings settings = {}) {
  std::vector<std::string> out(primitives.size(), "-");
  std::size_t previous = 0;
  bool first = true;
  for (const DetectedHint& hint : ListDetector(settings).detect(primitives, context)) {
    EXPECT_TRUE(first || hint.primitive_index >= previous) << "sorted by primitive index";
    first = false;
    previous = hint.primitive_index;
    const auto* item = hint.hint.kind.get_if<model::HintKind::ListItem>();
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(hint.hint.source.detector(), "ListDetector");
    if (item == nullptr || !item->group)
      continue;
    out.at(hint.primitive_index) = "d" + std::to_string(item->depth) + (item->ordered ? "o" : "u") +
                                   "g" + std::to_string(*item->group) + "@" +
                                   model::float_text(hint.hint.confidence);
  }
  return out;
}

TEST(ListDetector, DepthFromIndentAgainstTheCommonLeftEdge) {
  struct Case {
    float x;
    int depth;
  };
  const Case cases[] = {{0.10f, 0}, {0.165f, 2}, {0.115f, 0}, {0.40f, 5}, {0.13f, 0}};
  for (const Case& c : cases) {
    Page page;
    page.add_box(0.10f, {"Body text one"});
    page.add_box(0.10f, {"Body text two"});
    page.add_box(c.x, {"\u2022 Apples", "and pears"});
    const std::string want = "d" + std::to_string(c.depth) + "ug0@0.75";
    EXPECT_EQ(items(page.primitives, page.context()),
              (std::vector<std::string>{"-", "-", want, want}))
        << "x " << c.x;
  }
}

TEST(ListDetector, AnItemIsItsMarkerLineAndItsContinuationLines) {
  Page page;
  page.add_box(0.1f, {"Body text one"});
  page.add_box(0.1f, {"Body text two"});
  // The item's second line is indented under its text; the paragraph after it in the same box
  // starts left of the marker.
  page.add_lines({{0.1f, "\u2022 Apples and"},
                  {0.12f, "pears"},
                  {0.08f, "A paragraph after the item"},
                  {0.1f, "that runs on."}});
  // Two items without space between them share a box.
  page.add_lines({{0.1f, "1. first"}, {0.1f, "2. second"}});
  // A marker inside running text opens no item.
  page.add_lines({{0.1f, "Some words that wrap before"}, {0.1f, "- a dash"}});
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"-", "-", "d0ug0@0.75", "d0ug0@0.75", "-", "-", "d0og1@0.75",
                                      "d0og1@0.75", "-", "-"}));
}

TEST(ListDetector, ANumberedHeadOverItsTextIsNoItemAndAColonOpensAList) {
  Page page;
  page.add_box(0.1f, {"Body text one"});
  page.add_box(0.1f, {"Body text two"});
  // A larger numbered head over its paragraph in one box, and a bold one of the body's size.
  page.add_lines({{0.1f, "1. Introduction"}, {0.1f, "Dynamic languages are"}, {0.1f, "popular."}});
  page.add_lines({{0.1f, "2. Methods"}, {0.1f, "We counted the crates"}});
  // Under a line ending in a colon, marker lines open items.
  page.add_lines({{0.1f, "The books were:"}, {0.1f, "- the first"}, {0.1f, "- the second"}});
  for (layout::TextBox& box : page.boxes) {
    for (layout::TextLine& line : box.lines)
      line.spans.front().font_size = 10.0f;
  }
  page.boxes[2].lines[0].spans.front().font_size = 12.0f;
  page.boxes[3].lines[0].spans.front().bold = true;
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"-", "-", "-", "-", "-", "-", "-", "-", "d0ug0@0.75",
                                      "d0ug0@0.75"}));
}

// A lettered head in italics over prose is no item, though the prose sets a formula's symbol in
// italics; over a line mostly in italics it is an item's first line.
TEST(ListDetector, AnItalicHeadOverProseWithAnItalicSymbolIsNoItem) {
  Page page;
  page.add_box(0.1f, {"Body text one"});
  page.add_box(0.1f, {"Body text two"});
  page.add_lines({{0.1f, "A. Noise calibration"}, {0.1f, "The noise is drawn with mean"}});
  page.add_lines({{0.1f, "B. Smooth bounds"}, {0.1f, "stated in italic words"}});
  for (const std::size_t box_idx : {std::size_t{2}, std::size_t{3}})
    page.boxes[box_idx].lines[0].spans.front().italic = true;
  // The symbol after the prose, drawn as a piece of its own in italics.
  layout::TextSpan symbol = page.boxes[2].lines[1].spans.front();
  symbol.text = "\u00b5";
  symbol.italic = true;
  page.boxes[2].lines[1].spans.push_back(symbol);
  page.boxes[3].lines[1].spans.front().italic = true;
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"-", "-", "-", "-", "d0og0@0.75", "d0og0@0.75"}));
}

// A head set larger or in bold over marker lines, in the box of the text before it, opens the box
// for them; a line of the body's size and weight does not.
TEST(ListDetector, AHeadInsideABoxOpensItForTheMarkerLinesUnderIt) {
  struct Case {
    float head_size;
    bool head_bold;
    bool items;
  };
  const Case cases[] = {{12.0f, false, true}, {10.0f, true, true}, {10.0f, false, false}};
  for (const Case& c : cases) {
    Page page;
    page.add_box(0.1f, {"Body text one"});
    page.add_box(0.1f, {"Body text two"});
    page.add_lines({{0.1f, "for their comments."},
                    {0.1f, "References"},
                    {0.1f, "[1] A. Abel. Notes,"},
                    {0.1f, "[2] B. Brand. Loops."}});
    for (layout::TextLine& line : page.boxes[2].lines)
      line.spans.front().font_size = 10.0f;
    page.boxes[2].lines[1].spans.front().font_size = c.head_size;
    page.boxes[2].lines[1].spans.front().bold = c.head_bold;
    const std::string item = c.items ? "d0og0@0.75" : "-";
    EXPECT_EQ(items(page.primitives, page.context()),
              (std::vector<std::string>{"-", "-", "-", "-", item, item}))
        << c.head_size << (c.head_bold ? " bold" : "");
  }
}

// A larger marker line over smaller marker lines of its own, and a bold question over its
// answer's instructions (running on to the box's edge), are items; a numbered line wrapped out
// of the items' order runs on in its item.
TEST(ListDetector, PointsOverSubItemsQuestionsAndWrappedNumbers) {
  Page page;
  page.add_box(0.1f, {"Body text one"});
  page.add_box(0.1f, {"Body text two"});
  page.add_lines({{0.1f, "\u2022 Three seasons"}, {0.15f, "- Spring walks"}, {0.15f, "- Summer"}});
  page.add_lines({{0.1f, "4. What did the crew cover?"}, {0.12f, "Write one word."}});
  page.add_lines({{0.1f, "2. The share rose to a level of"},
                  {0.12f, "1. Since the counts were late,"},
                  {0.12f, "the crew checked them."}});
  // A bullet's sentence ended by a number on the next line runs on; a numbered list going on
  // under a bullet's line ("1." then "2.") does not.
  page.add_lines({{0.1f, "\u2022 The share rose to a level of"},
                  {0.12f, "1. Since the counts were late,"},
                  {0.12f, "the crew checked them."}});
  page.add_lines({{0.1f, "\u2022 Counts of one kind"},
                  {0.12f, "1. Count the crates"},
                  {0.12f, "2. Add the noise"}});
  for (layout::TextBox& box : page.boxes) {
    for (layout::TextLine& line : box.lines)
      line.spans.front().font_size = 10.0f;
  }
  page.boxes[2].lines[0].spans.front().font_size = 12.0f;
  page.boxes[3].lines[0].spans.front().bold = true;
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"-", "-", "d0ug0@0.75", "d1ug1@0.75", "d1ug1@0.75",
                                      "d0og2@0.75", "d0og2@0.75", "d0og2@0.75", "d0og2@0.75",
                                      "d0og2@0.75", "d0ug3@0.75", "d0ug3@0.75", "d0ug3@0.75",
                                      "d0ug3@0.75", "d0og4@0.75", "d0og4@0.75"}));
}

TEST(ListDetector, MarkerLinesRunningOnBackLeftAndNumberedHeadsInCapitalsAreNoItems) {
  Page page;
  page.add_box(0.1f, {"Body text one"});
  // A marker in a first line's indent whose sentence runs on at the column's edge.
  page.add_lines({{0.12f, "\u2022 Portal: Go to"},
                  {0.1f, "https://example.gov. Follow the"},
                  {0.1f, "instructions."}});
  // A numbered line in capitals alone between paragraphs is a head; numbered lines in capitals
  // next to one another are items.
  page.add_box(0.1f, {"Body text two"});
  page.add_box(0.1f, {"IV. TEXT DATA"});
  page.add_box(0.1f, {"Body text three"});
  page.add_box(0.1f, {"A. APPLES"});
  page.add_box(0.1f, {"B. PEARS"});
  EXPECT_EQ(
      items(page.primitives, page.context()),
      (std::vector<std::string>{"-", "-", "-", "-", "-", "-", "-", "d0og0@0.75", "d0og0@0.75"}));
}

TEST(ListDetector, AFarLargerPieceOnAMarkerLineIsNoPartOfItsItem) {
  // One row: a name led by an initial in 8 pt and a 48 pt head beside it.
  Page page;
  page.add_box(0.1f, {"Body text one"});
  page.add_box(0.1f, {"Body text two"});
  page.add_row({{"B. Roe (South)", box(0.1f, 0.3f, 0.1f, 0.01f), 8.0f},
                {"CREWS", box(0.4f, 0.27f, 0.3f, 0.06f), 48.0f}});
  page.add_box(0.1f, {"C. Poe (North)"});
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"-", "-", "d0og0@0.75", "-", "d0og1@0.75"}));
}

TEST(ListDetector, LargerWordsRunningOnInAnItemsSentenceArePartOfIt) {
  // One row: a bulleted sentence in 8 pt whose next words, a word space on, are set in 12 pt.
  Page page;
  page.add_box(0.1f, {"Body text one"});
  page.add_box(0.1f, {"Body text two"});
  page.add_row({{"\u2022 This text is very small.", box(0.1f, 0.3f, 0.2f, 0.01f), 8.0f},
                {"These words are larger.", box(0.303f, 0.297f, 0.3f, 0.015f), 12.0f}});
  page.add_box(0.1f, {"\u2022 A second item"});
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"-", "-", "d0ug0@0.75", "d0ug0@0.75", "d0ug0@0.75"}));
}

TEST(ListDetector, GroupsBreakOnKindDepthAndTextBetween) {
  Page page;
  page.add_box(0.1f, {"- one"});
  page.add_box(0.1f, {"- two"});
  page.add_box(0.1f, {"- three"});
  page.add_box(0.1f, {"1. first"});
  page.add_box(0.1f, {"A paragraph between the lists."});
  page.add_box(0.1f, {"2. second"});
  page.add_box(0.1f, {"Closing words."});
  page.add_box(0.1f, {"Closing words again."});
  EXPECT_EQ(items(page.primitives, page.context()),
            (std::vector<std::string>{"d0ug0@0.75", "d0ug0@0.75", "d0ug0@0.75", "d0og1@0.75", "-",
                                      "d0og2@0.75", "-", "-"}));
}

TEST(ListDetector, IndentRunsOnlyWhenEnabled) {
  Page page;
  for (int idx = 0; idx < 4; ++idx)
    page.add_box(0.1f, {"Body " + std::to_string(idx)});
  for (int idx = 0; idx < 3; ++idx)
    page.add_box(0.17f, {"Indented " + std::to_string(idx)});
  page.add_box(0.1f, {"Body again"});
  page.add_box(0.17f, {"Indented alone"});
  const std::vector<std::string> plain(page.primitives.size(), "-");
  EXPECT_EQ(items(page.primitives, page.context()), plain);

  ListDetector::Settings runs;
  runs.detect_indent_runs = true;
  EXPECT_EQ(items(page.primitives, page.context(), runs),
            (std::vector<std::string>{"-", "-", "-", "-", "d2ug0@0.55", "d2ug0@0.55", "d2ug0@0.55",
                                      "-", "-"}));
}

TEST(ListDetector, WithoutBoxesMarkersAndDefinitionRuns) {
  std::vector<model::Primitive> page;
  auto add = [&](std::string content, float x = 0.1f) {
    page.push_back(testing::text(
        std::move(content), box(x, 0.05f + 0.02f * static_cast<float>(page.size()), 0.4f, 0.01f)));
  };
  add("Intro line");
  add("\u2022 Apples", 0.1f);
  add("Apple: a fruit");
  add("Kale: a leaf");
  add("Corn: a grain");
  add("Plain again");
  add("Rye: a grass");
  add("Oat: a cereal");
  page.push_back(
      testing::text("hinted", box(0.1f, 0.9f, 0.4f, 0.01f)).with_hint(testing::format_hint()));

  EXPECT_EQ(items(page, DetectionContext{}),
            (std::vector<std::string>{"-", "d0ug0@0.75", "-", "-", "-", "-", "-", "-", "-"}));

  ListDetector::Settings definitions;
  definitions.detect_definition_runs = true;
  // The first run starts at "Intro line" and stops at the gap left by the bullet, so the next run
  // starts after "Apple" and ends at "Plain again" with two lines; "Plain again" heads the run of
  // three that follows. Text between the bullet and that run starts a new group.
  EXPECT_EQ(items(page, DetectionContext{}, definitions),
            (std::vector<std::string>{"-", "d0ug0@0.75", "-", "-", "-", "d0ug1@0.55", "d0ug1@0.55",
                                      "d0ug1@0.55", "-"}));

  const std::vector<model::Primitive> three = {page[2], page[3], page[4]};
  EXPECT_EQ(items(three, DetectionContext{}, definitions),
            (std::vector<std::string>{"d0ug0@0.55", "d0ug0@0.55", "d0ug0@0.55"}));
  std::vector<model::Primitive> two = {page[2], page[3]};
  EXPECT_EQ(items(two, DetectionContext{}, definitions), (std::vector<std::string>{"-", "-"}));
}

TEST(ListDetector, ValidateResetsOutOfRangeSettings) {
  ListDetector::Settings wrong;
  wrong.prefix_confidence = 2.0f;
  wrong.indent_confidence = -1.0f;
  wrong.min_indent = 0.0f;
  ListDetector detector(wrong);
  EXPECT_EQ(detector.validate(),
            (std::vector<std::string>{"ListDetector: prefix_confidence 2 clamped to 0.75",
                                      "ListDetector: indent_confidence -1 clamped to 0.55",
                                      "ListDetector: min_indent 0 clamped to 0.02"}));
  EXPECT_FLOAT_EQ(detector.settings().prefix_confidence, 0.75f);
  EXPECT_FLOAT_EQ(detector.settings().indent_confidence, 0.55f);
  EXPECT_FLOAT_EQ(detector.settings().min_indent, 0.02f);
  EXPECT_TRUE(detector.validate().empty());
  EXPECT_EQ(detector.name(), "list");
  DetectionContext empty_boxes;
  empty_boxes.text_boxes.emplace();
  Page page;
  page.add_box(0.1f, {"- item"});
  EXPECT_TRUE(ListDetector().detect(page.primitives, empty_boxes).empty());
}

}  // namespace
}  // namespace kivo::structure::detectors
