/*
 * Checks HeadingDetector's hints and its heading helpers by running detect on small hand-built
 * pages and comparing one outcome string per primitive. sized gives every primitive the same box,
 * so it suits pages judged one text at a time. piece places each text on a line by x and top y,
 * with a height that grows with its font size, so cases can build lines, stacks and gaps. body_ten
 * supplies a histogram in which the body is common and 24 is rare; tests that need other rarities
 * build their own. Helper tests call build_level_map, level_for, subsection_number_length and
 * section_label_length directly, and the last test drives validate.
 */
#include "structure/detectors/heading/heading_detector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/number_text.hpp"
#include "structure/detectors/heading/helpers.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors {
namespace {

using testing::box;
using testing::format_hint;

// Every primitive made here shares the box at x 0.1, y 0.1, so two of them on one page sit at the
// same place unless a test moves one.
model::Primitive sized(std::string content, float size, bool bold = false) {
  model::Primitive primitive = testing::text(std::move(content), box(0.1f, 0.1f, 0.5f, 0.02f));
  primitive.text()->font_size = size;
  primitive.text()->bold = bold;
  return primitive;
}

// Body text at 10 (95 counts) and headings at 24 (5 counts): 24 and above is 5 % of the text.
DetectionContext body_ten() {
  // Histogram keys are sizes in tenths, as 100 stands for 10. The 240 key holds 5 of 100 texts, a
  // share of 0.05, which is within the default percentile 0.1. Its ratio of 24 over 10 is 2.4,
  // above the default min_size_ratio of 1.15.
  DetectionContext context;
  context.font_histogram.counts = {{100, 95}, {240, 5}};
  context.font_histogram.total = 100;
  return context;
}

// "H<level>@<confidence>" per heading hint, "P@<confidence>" per paragraph start, or "-" for a
// primitive without one.
std::vector<std::string> outcome(const std::vector<model::Primitive>& primitives,
                                 const DetectionContext& context) {
  // Every primitive starts at "-", so one without a hint keeps it. Each hint then writes over its
  // own index, and at() throws on an index outside the page, so the test fails instead of writing
  // out of bounds.
  std::vector<std::string> out(primitives.size(), "-");
  // Default settings are used, so size-based heads come out at 0.8 in bold and 0.5 otherwise, the
  // two confidences the cases expect.
  for (const DetectedHint& hint : HeadingDetector().detect(primitives, context)) {
    const auto* heading = hint.hint.kind.get_if<model::HintKind::Heading>();
    const bool paragraph = hint.hint.kind.get_if<model::HintKind::Paragraph>() != nullptr;
    EXPECT_TRUE(heading != nullptr || paragraph);
    // The hint source is "HeadingDetector", while name() returns "heading", as the last test
    // checks.
    EXPECT_EQ(hint.hint.source.detector(), "HeadingDetector");
    const std::string confidence = "@" + model::float_text(hint.hint.confidence);
    if (heading != nullptr)
      out.at(hint.primitive_index) = "H" + std::to_string(heading->level) + confidence;
    else if (paragraph)
      out.at(hint.primitive_index) = "P" + confidence;
  }
  return out;
}

TEST(HeadingDetector, ProposesSizeAndBoldHeadings) {
  struct Case {
    const char* name;
    model::Primitive primitive;
    std::string want;
  };
  // Texts at 24 are rare in body_ten, so they take level 1 with the bold or the plain confidence.
  // Texts at 10 are body-sized and can only pass the bold rules: level 2 at 0.72 for capitals and
  // at 0.71 for title-like lines. The remaining rows hold a candidate back for its punctuation,
  // case, length, share of letters or repetition, or because it reads as a date, a notice or a
  // list of names.
  const Case cases[] = {
      {"large bold rare size", sized("Annual report", 24.0f, true), "H1@0.8"},
      {"large plain rare size", sized("Annual report", 24.0f), "H1@0.5"},
      {"capitals in bold", sized("INTRODUCTION", 10.0f, true), "H2@0.72"},
      {"title-like bold line", sized("Introduction to the method", 10.0f, true), "H2@0.71"},
      {"colon", sized("Note: read this", 10.0f, true), "-"},
      {"comma", sized("Results, part one", 10.0f, true), "-"},
      {"full stop at the end", sized("Results in brief.", 10.0f, true), "-"},
      {"lower-case start", sized("results", 10.0f, true), "-"},
      {"seven words", sized("One two three four five six seven", 10.0f, true), "-"},
      {"capitals not in bold", sized("INTRODUCTION", 10.0f), "-"},
      {"non-ASCII capital start", sized("Über die Methode", 10.0f, true), "H2@0.71"},
      {"two characters", sized("OK", 24.0f, true), "-"},
      {"under 40 % letters", sized("12.5 / 13.0", 24.0f, true), "-"},
      {"body size, plain", sized("Introduction", 10.0f), "-"},
      {"a row of ornaments", sized("kikikikikikik", 24.0f), "-"},
      {"a row of spaced ornaments", sized("x y x y x y x y", 24.0f, true), "-"},
      {"a word with a repeated syllable", sized("Banana", 24.0f), "H1@0.5"},
      {"a date line", sized("March 3, 2016", 24.0f), "-"},
      {"a year in a title", sized("Annual report 2016", 24.0f), "H1@0.5"},
      {"a copyright sign", sized("\u00a9The Document Society 07/2012", 24.0f), "-"},
      {"a copyright word and year", sized("Copyright 2016 Ann Lee", 24.0f), "-"},
      {"a copyright in parentheses", sized("(C) Ann Lee", 24.0f), "-"},
      {"copyright as a title", sized("Copyright and the River", 24.0f), "H1@0.5"},
      {"names joined by and", sized("Ann Lee, Bob Roe and Cy Poe", 24.0f), "-"},
      {"a title with and", sized("Fields and Rivers", 24.0f), "H1@0.5"},
  };
  // Each case is a page of one primitive, so no neighbour can sway its outcome.
  for (const Case& c : cases)
    EXPECT_EQ(outcome({c.primitive}, body_ten()), std::vector<std::string>{c.want}) << c.name;
}

TEST(HeadingDetector, HistogramDecidesWhatIsRare) {
  const std::vector<model::Primitive> page = {sized("Annual report", 24.0f, true),
                                              sized("INTRODUCTION", 10.0f, true)};
  EXPECT_EQ(outcome(page, DetectionContext{}), (std::vector<std::string>{"-", "-"}))
      << "an empty histogram yields nothing";

  // With counts but a total of 0, the size rule finds nothing rare, yet the histogram is not
  // empty. Annual report then passes as a title-like bold line (0.71) and INTRODUCTION as bold
  // capitals (0.72).
  DetectionContext no_total = body_ten();
  no_total.font_histogram.total = 0;
  EXPECT_EQ(outcome(page, no_total), (std::vector<std::string>{"H2@0.71", "H2@0.72"}))
      << "no size is rare, so only the bold rules fire";

  // Here 20 of 100 texts are at 24, a share of 0.2, above the default percentile 0.1.
  DetectionContext common_large = body_ten();
  common_large.font_histogram.counts = {{100, 80}, {240, 20}};
  EXPECT_EQ(outcome(page, common_large), (std::vector<std::string>{"H2@0.71", "H2@0.72"}))
      << "a fifth of the text at 24 is not rare";

  // A first page of a few lines: eight at 10 and the title alone at 60.
  DetectionContext few_lines;
  // One of nine texts at 60 is a share of about 0.11, over the 0.1 percentile, yet the title is
  // still taken as rare.
  few_lines.font_histogram.counts = {{100, 8}, {600, 1}};
  few_lines.font_histogram.total = 9;
  std::vector<model::Primitive> cover = {sized("We Care", 60.0f),
                                         sized("For a greener planet", 10.0f)};
  // Moves the tagline to y 0.5, so it is neither on the title's line at y 0.1 nor stacked right
  // under it.
  cover[1].bbox.y = 0.5f;
  EXPECT_EQ(outcome(cover, few_lines), (std::vector<std::string>{"H1@0.5", "-"}))
      << "a size only one text has is rare however few the lines";
  // Two of nine is a share of about 0.22.
  few_lines.font_histogram.counts = {{100, 7}, {600, 2}};
  EXPECT_EQ(outcome(cover, few_lines), (std::vector<std::string>{"-", "-"}))
      << "two texts of nine at 60 are not rare";
  // Being the only text at its size is not enough on its own: at a share of 0.5 the title is not
  // rare.
  few_lines.font_histogram.counts = {{100, 1}, {600, 1}};
  few_lines.font_histogram.total = 2;
  EXPECT_EQ(outcome(cover, few_lines), (std::vector<std::string>{"-", "-"}))
      << "one text of two is half the page";
}

TEST(HeadingDetector, LevelsFollowThePagesLargeSizes) {
  DetectionContext context = body_ten();
  // Only the body's 10 has counts, so every larger size on the page is rare. The levels then
  // follow the page's sizes: 24 and 23.7 both get level 1, and 18 gets level 2.
  context.font_histogram.counts = {{100, 1000}};
  context.font_histogram.total = 1000;
  std::vector<model::Primitive> page = {sized("Chapter one", 24.0f), sized("Close to it", 23.7f),
                                        sized("Section one", 18.0f)};
  // A primitive that already carries a hint gets none from this detector. Its size still counts in
  // build_level_map below, which checks no hints.
  page.push_back(sized("Already hinted", 24.0f).with_hint(format_hint()));
  EXPECT_EQ(outcome(page, context), (std::vector<std::string>{"H1@0.5", "H1@0.5", "H2@0.5", "-"}));

  // The threshold is 10 × 1.15 = 11.5, and all four sizes pass it. Sorted downward they run 24,
  // 24, 23.7, 18. The second 24 and the 23.7 lie within 0.5 of the last entry, 24, and are
  // skipped, so 18 becomes level 2.
  const std::vector<heading::LevelEntry> map = heading::build_level_map(page, 10.0f, 1.15f);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].size, 24.0f);
  EXPECT_EQ(map[0].level, 1);
  EXPECT_EQ(map[1].size, 18.0f);
  EXPECT_EQ(map[1].level, 2);

  struct Lookup {
    float size;
    int level;
  };
  // level_for takes the first entry less than 0.5 above the size and keeps it only if it lies
  // within 0.5 either way; otherwise the answer is 1. Traces: 23.2 skips 24 (0.8 above) and
  // matches 23.5; 17.6 matches 18 (0.4 above). 21 first reaches 18, which is 3 away, so it gets 1,
  // and so does 30, which is 6 above 24.
  const heading::LevelEntry close_pair[] = {{24.0f, 1}, {23.5f, 2}, {18.0f, 3}};
  for (const Lookup& lookup : {Lookup{23.7f, 1}, Lookup{23.2f, 2}, Lookup{18.3f, 3},
                               Lookup{17.6f, 3}, Lookup{21.0f, 1}, Lookup{30.0f, 1}})
    EXPECT_EQ(heading::level_for(close_pair, lookup.size), lookup.level) << lookup.size;

  // Seven sizes 4 apart all pass the 11.5 threshold and each starts a level, but levels stop at 6,
  // so 20 and 16 share it.
  std::vector<model::Primitive> seven;
  for (float size : {40.0f, 36.0f, 32.0f, 28.0f, 24.0f, 20.0f, 16.0f})
    seven.push_back(sized("Heading", size));
  std::vector<int> levels;
  for (const heading::LevelEntry& entry : heading::build_level_map(seven, 10.0f, 1.15f))
    levels.push_back(entry.level);
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));
}

// A piece of a line at x with the given content, size and weight, on the line at top y.
model::Primitive piece(std::string content, float x, float y, float size, bool bold = false) {
  // The height is 1.3 times the size over 792, so a line at 24 is about 0.039 tall. From 0.1, a
  // next line at 0.142 sits just under it, while one at 0.2 leaves a blank line between.
  model::Primitive primitive =
      testing::text(std::move(content),
                    box(x, y, 0.01f * static_cast<float>(content.size()), size / 792.0f * 1.3f));
  primitive.text()->font_size = size;
  primitive.text()->bold = bold;
  return primitive;
}

TEST(HeadingDetector, DecidesLineByLine) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> line;
    std::vector<std::string> want;
  };
  // Pieces that share a top y make one line, and the wanted outcomes are set per line. A number
  // beside its head, or the words of a split title, all take the same hint. Names, captions and
  // unnumbered run-in leads leave every piece unhinted.
  const Case cases[] = {
      {"names split by commas, with raised markers",
       {piece("Ann Lee", 0.1f, 0.1f, 24.0f), piece("*", 0.17f, 0.098f, 14.0f),
        piece(",", 0.18f, 0.1f, 24.0f), piece("Bob Roe", 0.19f, 0.1f, 24.0f)},
       {"-", "-", "-", "-"}},
      {"two names standing apart on their line",
       {piece("Ann Lee", 0.2f, 0.1f, 12.0f, true), piece("Bob Roe", 0.6f, 0.1f, 12.0f, true)},
       {"-", "-"}},
      {"names with initials split by a middle dot",
       {piece("Ann B. Lee \u00b7 Bob Roe", 0.1f, 0.1f, 12.0f, true)},
       {"-"}},
      {"names split by a run of spaces, with raised markers",
       {piece("Ann Lee1    Bob Roe2", 0.1f, 0.1f, 12.0f, true)},
       {"-"}},
      {"a head in capitals in two parts standing apart",
       {piece("ICE DANCE", 0.1f, 0.1f, 10.0f, true),
        piece("JUDGE DETAILS", 0.6f, 0.1f, 10.0f, true)},
       {"H2@0.72", "H2@0.72"}},
      {"a head whose part standing apart ends in a letter",
       {piece("Section A", 0.1f, 0.1f, 10.0f, true),
        piece("Data Sources", 0.6f, 0.1f, 10.0f, true)},
       {"H2@0.71", "H2@0.71"}},
      {"a bold label starting a caption",
       {piece("Figure 3.", 0.1f, 0.1f, 10.0f, true),
        piece("Bold label then plain caption text.", 0.2f, 0.1f, 10.0f)},
       {"-", "-"}},
      {"a section number beside its head joins it",
       {piece("3.1", 0.1f, 0.1f, 10.0f, true), piece("Traces", 0.14f, 0.1f, 10.0f, true)},
       {"H2@0.71", "H2@0.71"}},
      {"a numbered head in one piece", {piece("2 Methods", 0.1f, 0.1f, 10.0f, true)}, {"H2@0.71"}},
      {"a numbered bold head run in before its paragraph's text",
       {piece("4.1", 0.1f, 0.1f, 10.0f, true),
        piece("Nesting Algorithm.", 0.14f, 0.1f, 10.0f, true),
        piece("The key insight is that each loop", 0.33f, 0.1f, 10.0f)},
       {"H2@0.71", "H2@0.71", "-"}},
      {"an unnumbered bold lead run in before its paragraph's text",
       {piece("Type specialization.", 0.1f, 0.1f, 10.0f, true),
        piece("All primitives apply to operands", 0.31f, 0.1f, 10.0f)},
       {"-", "-"}},
      {"a numbered bold run-in lead too long for a title",
       {piece("2.1 Counts of the crates on every ferry of the bay.", 0.1f, 0.1f, 10.0f, true),
        piece("All primitives apply to operands", 0.65f, 0.1f, 10.0f)},
       {"-", "-"}},
      {"bold print smaller than the body", {piece("Axis label", 0.1f, 0.1f, 8.0f, true)}, {"-"}},
      {"a title over three pieces, one a short word",
       {piece("Annual", 0.1f, 0.1f, 24.0f), piece("of", 0.17f, 0.1f, 24.0f),
        piece("report", 0.2f, 0.1f, 24.0f)},
       {"H1@0.5", "H1@0.5", "H1@0.5"}},
  };
  // Each line is judged against body_ten, where 10 is the body and 24 is rare.
  for (const Case& c : cases)
    EXPECT_EQ(outcome(c.line, body_ten()), c.want) << c.name;
}

// A line of short words only between two heading lines set alike is a line of the heading; under
// one heading line only, or set otherwise, it is not.
TEST(HeadingDetector, ShortWordLineInsideAStackedTitle) {
  // Builds a three-line bold title at 20. The first two lines are at y 0.10 and 0.13, the middle
  // one at middle_size, and the last one at last_y. A line at 20 is about 0.033 tall, so lines at
  // 0.13 and 0.16 stack with no gap.
  const auto title = [](const char* middle, float middle_size, float last_y) {
    return std::vector<model::Primitive>{
        piece("From Harbour", 0.1f, 0.10f, 20.0f, true),
        piece(middle, 0.1f, 0.13f, middle_size, true), piece("Harvest", 0.1f, last_y, 20.0f, true)};
  };
  const DetectionContext context = body_ten();
  // 20 has no count in body_ten, so it is rare, and bold gives 0.8. It takes level 2 because the
  // histogram's 24 ranks above it, as LevelsComeFromTheSizesTheDocumentUsedSoFar shows for 18.
  EXPECT_EQ(outcome(title("to", 20.0f, 0.16f), context),
            (std::vector<std::string>{"H2@0.8", "H2@0.8", "H2@0.8"}));
  EXPECT_EQ(outcome(title("to", 14.0f, 0.16f), context),
            (std::vector<std::string>{"H2@0.8", "-", "H2@0.8"}));
  // With the last line at 0.30, about 0.14 below the middle, the short line has a heading line
  // above it only.
  EXPECT_EQ(outcome(title("to", 20.0f, 0.30f), context),
            (std::vector<std::string>{"H2@0.8", "-", "H2@0.8"}));
}

// Lines judged with the lines around them: a paragraph set large, an author's name over an
// address, a line that leaves its statement open, bold points each wrapped over its lines and a
// label among labels are no headings; the lines the paragraph rules leave to these start
// paragraphs of their own.
TEST(HeadingDetector, JudgesALineByTheLinesAroundIt) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a paragraph set large",
       {piece("Kids was compiled by Bellona from public domain texts found in", 0.1f, 0.1f, 24.0f),
        piece("Project Gutenberg and Archive.org. Audio links from the volunteers", 0.1f, 0.142f,
              24.0f)},
       {"-", "-"}},
      {"a title set large on two lines",
       {piece("Annual Report of the Harbour", 0.1f, 0.1f, 24.0f),
        piece("and the Ferry Crossing", 0.1f, 0.142f, 24.0f)},
       {"H1@0.5", "H1@0.5"}},
      {"an author's name over an e-mail address",
       {piece("Open Sans Support", 0.1f, 0.1f, 24.0f),
        piece("Mohamed El Morabity", 0.1f, 0.15f, 12.0f),
        piece("mel@example.org", 0.1f, 0.175f, 10.0f)},
       {"H1@0.5", "-", "-"}},
      {"an author's name over a date",
       {piece("Open Sans Support", 0.1f, 0.1f, 24.0f),
        piece("Mohamed El Morabity", 0.1f, 0.15f, 12.0f),
        piece("November 3, 2011", 0.1f, 0.2f, 12.0f)},
       {"H1@0.5", "-", "-"}},
      {"a head of two words over its text",
       {piece("Open Sans Support", 0.1f, 0.1f, 24.0f), piece("Harbour Notes", 0.1f, 0.15f, 12.0f),
        piece("the crew said so", 0.1f, 0.175f, 10.0f)},
       {"H1@0.5", "H2@0.5", "-"}},
      {"a clause ending in a semicolon", {piece("DISABLE;", 0.1f, 0.1f, 12.0f, true)}, {"P@0.7"}},
      {"a colon over the one word it introduces",
       {piece("For more information:", 0.1f, 0.1f, 12.0f, true),
        piece("ibm.com/redbooks", 0.1f, 0.118f, 12.0f, true)},
       {"P@0.7", "-"}},
      {"a title going on in words after a colon",
       {piece("Harbour Rules:", 0.1f, 0.1f, 12.0f, true),
        piece("a guide for the crews", 0.1f, 0.118f, 12.0f, true)},
       {"H2@0.8", "H2@0.8"}},
      {"bold points each wrapped over two lines, a blank line apart",
       {piece("Implement roles and", 0.1f, 0.1f, 12.0f, true),
        piece("separation of duties", 0.1f, 0.118f, 12.0f, true),
        piece("Leverage row", 0.1f, 0.163f, 12.0f, true),
        piece("permissions on the", 0.1f, 0.181f, 12.0f, true)},
       {"P@0.7", "-", "P@0.7", "-"}},
      {"a head on two lines over a head on one",
       {piece("Harbour Notes", 0.1f, 0.1f, 12.0f, true),
        piece("and Ferry Crossings", 0.1f, 0.118f, 12.0f, true),
        piece("Counts", 0.1f, 0.163f, 12.0f, true)},
       {"H2@0.8", "H2@0.8", "H2@0.8"}},
      {"a bold statement line among labels with their clauses",
       {piece("WHERE", 0.1f, 0.1f, 10.0f, true), piece("<logic to test>", 0.16f, 0.1f, 10.0f),
        piece("ENFORCED FOR ALL ACCESS", 0.1f, 0.15f, 10.0f, true),
        piece("ON", 0.1f, 0.2f, 10.0f, true), piece("<table name>", 0.13f, 0.2f, 10.0f)},
       {"-", "-", "P@0.7", "-", "-"}},
      {"a bold head under a label line, over body text",
       {piece("WHERE", 0.1f, 0.1f, 10.0f, true), piece("<logic to test>", 0.16f, 0.1f, 10.0f),
        piece("ENFORCED FOR ALL ACCESS", 0.1f, 0.15f, 10.0f, true),
        piece("the crew said so", 0.1f, 0.2f, 10.0f)},
       {"-", "-", "H2@0.72", "-"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(c.lines, body_ten()), c.want) << c.name;
}

// A bold title set larger than the body goes on over the lines stacked right under it in its
// size and weight whatever their words (a word set smaller for effect aside); a line in another
// weight, one under a title in the body's weight, one a blank line below, one under a head at the
// body's size and one under a line ending in a colon do not.
TEST(HeadingDetector, TitleGoesOnOverStackedLines) {
  // The title's size is as common as the body's: only its weight and shape make it a head.
  DetectionContext context;
  // 45 of 100 texts at 24 is far over the 0.1 percentile, so the size rule never fires for 24
  // here, and those lines pass only as title-like bold lines at 0.71. Harbour Days at 30 has no
  // count, so it is rare and, being plain, gets 0.5.
  context.font_histogram.counts = {{100, 55}, {240, 45}};
  context.font_histogram.total = 100;
  struct Case {
    const char* name;
    std::vector<model::Primitive> lines;
    std::vector<std::string> want;
  };
  // In the first case, the piece "little" at 13 and y 0.19 lies within the third line, which
  // starts at 0.184 and is about 0.039 tall. It still takes the title's hint.
  const Case cases[] = {
      {"lines going on in small letters, one word set smaller",
       {piece("This page is made of", 0.1f, 0.1f, 24.0f, true),
        piece("awesomeness that the harbour's", 0.1f, 0.142f, 24.0f, true),
        piece("little", 0.1f, 0.19f, 13.0f, true),
        piece("mind cannot handle!", 0.17f, 0.184f, 24.0f, true)},
       {"H2@0.71", "H2@0.71", "H2@0.71", "H2@0.71"}},
      {"a line in the body's weight",
       {piece("This page is made of", 0.1f, 0.1f, 24.0f, true),
        piece("awesomeness that the harbour's", 0.1f, 0.142f, 24.0f)},
       {"H2@0.71", "-"}},
      {"a line a blank line below",
       {piece("This page is made of", 0.1f, 0.1f, 24.0f, true),
        piece("awesomeness that the harbour's", 0.1f, 0.2f, 24.0f, true)},
       {"H2@0.71", "-"}},
      {"a line of figures under a title in the body's weight",
       {piece("Harbour Days", 0.1f, 0.1f, 30.0f), piece("NC 2010-2011.", 0.1f, 0.152f, 30.0f)},
       {"H1@0.5", "-"}},
      {"a line under a head at the body's size",
       {piece("Harbour Notes", 0.1f, 0.1f, 10.0f, true),
        piece("the crew said so", 0.1f, 0.118f, 10.0f, true)},
       {"H2@0.71", "-"}},
      {"a line under a line ending in a colon",
       {piece("Rates by Harbour", 0.1f, 0.1f, 24.0f, true), piece(":", 0.27f, 0.1f, 24.0f, true),
        piece("2005 and 2010", 0.1f, 0.142f, 24.0f, true)},
       {"H2@0.71", "H2@0.71", "-"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(c.lines, context), c.want) << c.name;
}

// Numbered lines set like the body, or in bold too long for a title, are heads when their
// numbers follow one another.
TEST(HeadingDetector, NumberedHeadsSetLikeTheBody) {
  // A lower-case sentence at body size, placed between the two numbered lines on the page below.
  const model::Primitive body_line = piece("the crates were counted twice as the notes said", 0.1f,
                                           0.13f, 10.0f);
  // The first head is a plain number piece beside a plain title piece, both at body size. The
  // second is one bold piece too long for a title. Neither passes the bold rules alone; only 5.4.9
  // following 5.4.8 makes both of them heads.
  const std::vector<model::Primitive> page = {
      piece("5.4.8", 0.1f, 0.1f, 10.0f),
      piece("Calculation of a Wildlife Criterion for the Florida Panther", 0.15f, 0.1f, 10.0f),
      body_line,
      piece("5.4.9 Comparison of the Criteria Derived in this Report and Others", 0.1f, 0.16f,
            10.0f, true),
      piece("the crates were counted twice as the notes said", 0.1f, 0.19f, 10.0f)};
  EXPECT_EQ(outcome(page, body_ten()),
            (std::vector<std::string>{"H2@0.71", "H2@0.71", "-", "H2@0.71", "-"}));
  // Alone, nothing confirms the first.
  const std::vector<model::Primitive> alone(page.begin(), page.begin() + 3);
  EXPECT_EQ(outcome(alone, body_ten()), (std::vector<std::string>{"-", "-", "-"}));
}

TEST(HeadingDetector, SubsectionNumbers) {
  // "3.1. Traces" takes the trailing stop, giving 4. "3. Scope" and "3 Results" have one part and
  // give 0, since two parts are needed. "2019.1" fails on a part of four digits, over
  // kMaxNumberDigits 3. "3.1x" fails because its number is followed by neither a space nor the
  // end.
  const std::pair<const char*, std::size_t> cases[] = {
      {"3.1 Traces", 3}, {"4.2.1 Scope", 5}, {"3.1. Traces", 4}, {"3.1", 3}, {"12.10 Notes", 5},
      {"3 Results", 0},  {"3. Scope", 0},    {"2019.1 Notes", 0}, {"3.1x", 0}, {".1 Scope", 0},
      {"", 0},           {"A.1 Scope", 0}};
  for (const auto& [text, length] : cases)
    EXPECT_EQ(heading::subsection_number_length(text), length) << text;
}

TEST(HeadingDetector, SectionLabels) {
  // A label and the spaces after it, when words follow; a Roman numeral or one capital takes a
  // full stop ("IV.", "A."), a number may go without ("3 Results").
  const std::pair<const char*, std::size_t> cases[] = {
      {"3 Results", 2},      {"3.4.2. Heads", 7},     {"IV. Privacy", 4},  {"A. Noise", 3},
      {"III.  Related", 6},  {"IV Privacy", 0},       {"Introduction", 0}, {"IV.", 0},
      {"3.4.2.", 0},         {".5 Scope", 0},         {"", 0},             {"Ab. Noise", 0},
      {"2007 Tax Table", 0}};
  for (const auto& [text, length] : cases)
    EXPECT_EQ(heading::section_label_length(text), length) << text;
}

TEST(HeadingDetector, LevelsComeFromTheSizesTheDocumentUsedSoFar) {
  // A page of 18 pt heads only, after a page that used 24 pt: the 18 pt heads are level 2.
  DetectionContext context;
  // 24 holds 2 of 1008 texts and 18 holds 6; both are rare. 24 outranks 18 even though no text on
  // this page is at 24, and in bold both heads take 0.8.
  context.font_histogram.counts = {{100, 1000}, {240, 2}, {180, 6}};
  context.font_histogram.total = 1008;
  const std::vector<model::Primitive> page = {piece("Methods", 0.1f, 0.1f, 18.0f, true),
                                              piece("Results", 0.1f, 0.3f, 18.0f, true)};
  EXPECT_EQ(outcome(page, context), (std::vector<std::string>{"H2@0.8", "H2@0.8"}));
}

TEST(HeadingDetector, ValidateResetsOutOfRangeSettings) {
  // Each setting is out of range in its own way: percentile 0 is outside (0, 1], the ratio is
  // under 1, one confidence is over 1 and one is under 0.
  HeadingDetector::Settings wrong;
  wrong.percentile = 0.0f;
  wrong.min_size_ratio = 0.9f;
  wrong.bold_confidence = 1.5f;
  wrong.plain_confidence = -0.25f;
  HeadingDetector detector(wrong);
  // The percentile and the two confidences go back to their defaults, while min_size_ratio goes to
  // its bound 1.0 rather than its default 1.15.
  EXPECT_EQ(detector.validate(),
            (std::vector<std::string>{
                "HeadingDetector: percentile 0 clamped to 0.10 (must be in (0.0, 1.0])",
                "HeadingDetector: min_size_ratio 0.9 clamped to 1.0 (must be >= 1.0)",
                "HeadingDetector: bold_confidence 1.5 clamped to 0.8 (must be in [0.0, 1.0])",
                "HeadingDetector: plain_confidence -0.25 clamped to 0.5 (must be in [0.0, 1.0])"}));
  EXPECT_FLOAT_EQ(detector.settings().percentile, 0.1f);
  EXPECT_FLOAT_EQ(detector.settings().min_size_ratio, 1.0f);
  EXPECT_FLOAT_EQ(detector.settings().bold_confidence, 0.8f);
  EXPECT_FLOAT_EQ(detector.settings().plain_confidence, 0.5f);
  // The reset values are in range, so a second call changes nothing and reports nothing.
  EXPECT_TRUE(detector.validate().empty());
  EXPECT_EQ(detector.name(), "heading");
}

}  // namespace
}  // namespace kivo::structure::detectors
